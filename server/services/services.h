// Shared pieces of the business services.
#pragma once

#include "registry.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <string>

namespace server {

// A field's text without the blanks and control characters around it.
inline std::string trimmed(std::string s) {
    const auto blank = [](char ch) { return static_cast<unsigned char>(ch) <= ' '; };
    while (!s.empty() && blank(s.back())) s.pop_back();
    std::size_t b = 0;
    while (b < s.size() && blank(s[b])) ++b;
    return s.substr(b);
}

// FIELDn of the request (occurrence 0 unless given), trimmed.
inline std::string field(const ServiceContext& c, int n, int occurrence = 0) {
    return trimmed(requestField(c.request, n, occurrence));
}

// One to maxLength decimal digits and nothing else.
inline bool isDigits(const std::string& s, std::size_t maxLength = 18) {
    return !s.empty() && s.size() <= maxLength &&
           std::all_of(s.begin(), s.end(), [](char ch) { return ch >= '0' && ch <= '9'; });
}

// Millionths of a yuan (the services' exact amounts) rounded half-up to whole fen.
inline std::int64_t microsToFen(std::int64_t micros) {
    constexpr std::int64_t unit = 1'000'000 / 100;
    const std::int64_t a = micros < 0 ? -micros : micros;
    const std::int64_t fen = (a + unit / 2) / unit;
    return micros < 0 ? -fen : fen;
}

// Whole fen as the shortest decimal text: 200, 35.5, 0.05, -15.
inline std::string fenText(std::int64_t fen) {
    const std::int64_t a = fen < 0 ? -fen : fen;
    std::string s = std::to_string(a / 100);
    const int cents = static_cast<int>(a % 100);
    if (cents != 0) {
        s += '.';
        s += char('0' + cents / 10);
        if (cents % 10 != 0) s += char('0' + cents % 10);
    }
    return fen < 0 ? "-" + s : s;
}

// A prepared statement with text parameters, finalized on destruction.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) error_ = sqlite3_errmsg(db);
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& value) {
        // Empty text is stored as NULL, as the back end does.
        if (stmt_) {
            if (value.empty())
                sqlite3_bind_null(stmt_, index);
            else
                sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    // Runs to completion; false with error() set on failure.
    bool run() {
        if (!stmt_) return false;
        int rc;
        while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
        return rc == SQLITE_DONE;
    }
    // The first column of the first row as text ("" for NULL or no row).
    bool scalar(std::string& out) {
        if (!stmt_) return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(stmt_, 0);
            out = t ? reinterpret_cast<const char*>(t) : "";
            return true;
        }
        if (rc == SQLITE_DONE) {
            out.clear();
            return true;
        }
        error_ = sqlite3_errmsg(db_);
        return false;
    }
    // Steps to the next row: true on a row; false at the end or on an error (error() set).
    bool next() {
        if (!stmt_) return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
        return false;
    }
    // Column c of the current row as text ("" for NULL).
    std::string text(int c) const {
        const auto* t = sqlite3_column_text(stmt_, c);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    // Ready to run again with new bindings.
    void reset() {
        if (!stmt_) return;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string error_;
};

void registerInvoiceServices(ServiceRegistry& r);
void registerDiagnosticServices(ServiceRegistry& r);
void registerChargingServices(ServiceRegistry& r);
void registerReportServices(ServiceRegistry& r);
void registerStatisticsServices(ServiceRegistry& r);
void registerQueryServices(ServiceRegistry& r);
void registerRefundOrderServices(ServiceRegistry& r);
void registerNumberServices(ServiceRegistry& r);
void registerAgreementServices(ServiceRegistry& r);
void registerStaffServices(ServiceRegistry& r);
void registerFeeMappingServices(ServiceRegistry& r);
void registerWorkflowServices(ServiceRegistry& r);
void registerOnceBillServices(ServiceRegistry& r);

}  // namespace server
