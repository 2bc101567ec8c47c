// Shared pieces of the business services.
#pragma once

#include "registry.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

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

// The connection a service works on: SQLite, or PostgreSQL when the server runs there.
struct DbRef {
    DbRef(sqlite3* l) : lite(l) {}  // NOLINT: the SQLite services pass their handle as it is
    DbRef(const ServiceContext& c) : lite(c.db), pg(c.pg) {}  // NOLINT
    DbRef(sqlite3* l, pg_conn* p) : lite(l), pg(p) {}
    bool isPostgres() const { return pg != nullptr; }
    sqlite3* lite = nullptr;
    pg_conn* pg = nullptr;
};

// The local time as 'YYYY-MM-DD HH:MM:SS' text, as a SQL expression of the store.
inline std::string nowSql(const DbRef& db) {
    return db.isPostgres() ? "to_char(localtimestamp, 'YYYY-MM-DD HH24:MI:SS')"
                           : "strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime')";
}

// SQL written with ? and ?N parameters as PostgreSQL takes it ($N); *count gets the highest
// parameter number. Quoted text and names are left alone.
inline std::string dollarParameters(const char* sql, int* count) {
    std::string out;
    int highest = 0;
    for (const char* p = sql; *p; ++p) {
        if (*p == '\'' || *p == '"') {
            const char q = *p;
            out += *p;
            while (*++p && *p != q) out += *p;
            if (!*p) break;
            out += *p;
        } else if (*p == '?') {
            int n = 0;
            while (p[1] >= '0' && p[1] <= '9') n = n * 10 + (*++p - '0');
            if (n == 0) n = highest + 1;
            highest = std::max(highest, n);
            out += '$' + std::to_string(n);
        } else {
            out += *p;
        }
    }
    *count = highest;
    return out;
}

// A statement with text parameters (? or ?N) on either store, finalized on destruction.
// On PostgreSQL it is sent with its parameters when first stepped or run.
class Statement {
public:
    Statement(DbRef db, const char* sql) : db_(db.lite), pg_(db.pg) {
        if (pg_) {
            sql_ = dollarParameters(sql, &parameters_);
            values_.assign(static_cast<std::size_t>(parameters_), std::nullopt);
        } else if (sqlite3_prepare_v2(db_, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            error_ = sqlite3_errmsg(db_);
        }
    }
    ~Statement() {
        sqlite3_finalize(stmt_);
        if (result_) PQclear(result_);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    Statement& bind(int index, const std::string& value) {
        // Empty text is stored as NULL, as the back end does.
        if (pg_) {
            if (index >= 1 && index <= parameters_)
                values_[static_cast<std::size_t>(index - 1)] =
                    value.empty() ? std::nullopt : std::optional<std::string>(value);
        } else if (stmt_) {
            if (value.empty())
                sqlite3_bind_null(stmt_, index);
            else
                sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        }
        return *this;
    }
    // Runs to completion; false with error() set on failure.
    bool run() {
        if (pg_) return execute();
        if (!stmt_) return false;
        int rc;
        while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
        else changes_ = sqlite3_changes(db_);
        return rc == SQLITE_DONE;
    }
    // The first column of the first row as text ("" for NULL or no row).
    bool scalar(std::string& out) {
        if (pg_) {
            if (!execute()) return false;
            out = PQntuples(result_) > 0 ? text(0) : std::string();
            return true;
        }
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
        if (pg_) {
            if (!result_ && !execute()) return false;
            return ++row_ < PQntuples(result_);
        }
        if (!stmt_) return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) error_ = sqlite3_errmsg(db_);
        return false;
    }
    // Column c of the current row as text ("" for NULL).
    std::string text(int c) const {
        if (pg_) {
            const int r = row_ < 0 ? 0 : row_;
            if (!result_ || r >= PQntuples(result_) || c >= PQnfields(result_) || PQgetisnull(result_, r, c)) return {};
            std::string v = PQgetvalue(result_, r, c);
            // A NUMERIC keeps the scale it was written with (230.00); read as SQLite and Oracle
            // give it (230, 35.5).
            constexpr Oid kNumeric = 1700;
            if (PQftype(result_, c) == kNumeric && v.find('.') != std::string::npos) {
                while (v.back() == '0') v.pop_back();
                if (v.back() == '.') v.pop_back();
            }
            return v;
        }
        const auto* t = sqlite3_column_text(stmt_, c);
        return t ? reinterpret_cast<const char*>(t) : "";
    }
    // Ready to run again with new bindings.
    void reset() {
        if (pg_) {
            if (result_) PQclear(result_);
            result_ = nullptr;
            row_ = -1;
            values_.assign(static_cast<std::size_t>(parameters_), std::nullopt);
            return;
        }
        if (!stmt_) return;
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
    }
    // The rows the last run() inserted, changed or deleted.
    int changes() const { return changes_; }
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

private:
    bool execute() {
        if (result_) PQclear(result_);
        row_ = -1;
        std::vector<const char*> values;
        for (const auto& v : values_) values.push_back(v ? v->c_str() : nullptr);
        result_ = PQexecParams(pg_, sql_.c_str(), parameters_, nullptr, values.data(), nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(result_);
        if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
            error_ = result_ ? PQresultErrorMessage(result_) : PQerrorMessage(pg_);
            while (!error_.empty() && (error_.back() == '\n' || error_.back() == ' ')) error_.pop_back();
            if (error_.empty()) error_ = "PostgreSQL statement failed";
            PQclear(result_);
            result_ = nullptr;
            return false;
        }
        const char* n = PQcmdTuples(result_);
        changes_ = n && *n ? std::atoi(n) : 0;
        return true;
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    pg_conn* pg_ = nullptr;
    std::string sql_;
    int parameters_ = 0;
    std::vector<std::optional<std::string>> values_;
    PGresult* result_ = nullptr;
    int row_ = -1;
    int changes_ = 0;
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
