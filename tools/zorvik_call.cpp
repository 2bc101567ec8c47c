// zorvik-call: sends requests to the application server and prints the replies.
//
// A request is read from standard input as lines NAME<TAB>value (field names of the field
// table: RETCODE, SQLTEXT, FIELD1, ... or a decimal field identifier; SRVCNM names the
// service); a blank line or the end of input sends it. The reply is printed the same way,
// followed by a blank line. Backslash escapes \t \n \r \\ stand for those characters in values.
#include "atmi/atmi.h"
#include "fml/fields.h"

#include <cctype>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

struct Request {
    std::string service;
    fml::Buffer fields{1 << 20};
    bool empty = true;
};

std::string unescape(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            const char c = s[++i];
            out.push_back(c == 't' ? '\t' : c == 'n' ? '\n' : c == 'r' ? '\r' : c);
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Reverses unescape for tab, newline, carriage return and backslash, so each printed value stays
// on one line and its only raw tab is the name separator.
std::string escape(std::string_view s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\\': out += "\\\\"; break;
        default: out.push_back(c);
        }
    }
    return out;
}

// Prints every occurrence of every field as NAME<TAB>value, in the order fieldIds returns. The
// trailing blank line ends the reply, and endl flushes it.
void printBuffer(const fml::Buffer& b) {
    for (fml::FLDID32 id : b.fieldIds()) {
        const std::string name = fml::fieldName(id);
        for (fml::FLDOCC32 i = 0; i < b.occurrences(id); ++i) std::cout << name << '\t' << escape(*b.get(id, i)) << '\n';
    }
    std::cout << std::endl;
}

// Which service and field the gateway would use for a statement.
std::pair<std::string, fml::FLDID32> sqlRoute(std::string_view sql) {
    // Collects the first six characters after leading whitespace, lowercased, so "  SELECT * FROM
    // t" gives "select". Shorter statements never match a keyword.
    std::string head;
    for (char c : sql) {
        if (head.empty() && std::isspace(static_cast<unsigned char>(c))) continue;
        head.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
        if (head.size() == 6) break;
    }
    // Only statements starting with these four words go to MPubService in SQLTEXT; anything else,
    // such as "create table", goes to MExecSqlDB in SQLEXEC.
    if (head == "select" || head == "delete" || head == "update" || head == "insert") return {"MPubService", fml::SQLTEXT};
    return {"MExecSqlDB", fml::SQLEXEC};
}

void usage() {
    std::cerr << "usage: zorvik-call [-a //HOST:PORT] [-u USER] [-p PASSWORD] [-t SECONDS] [--sql \"TEXT\"]\n"
                 "  reads requests from standard input: lines NAME<TAB>value, SRVCNM<TAB>service,\n"
                 "  a blank line sends; prints each reply the same way.\n"
                 "  -a ADDRESS    server address (default: $WSNADDR)\n"
                 "  -u USER       user to join as (default: $WSUSER)\n"
                 "  -p PASSWORD   the user's password (default: $WSPASSWD, which keeps it out of the\n"
                 "                process list)\n"
                 "  -t SECONDS    run the requests in one transaction with that timeout; commit on success\n"
                 "  --sql TEXT    send one SQL statement as the gateway would (no standard input)\n";
}

// Returns 1 so that callers can return it directly or keep it as the exit status.
int failWith(const std::string& what) {
    const int e = atmi::gettperrno();
    std::cerr << "zorvik-call: " << what << ": " << atmi::tpstrerror(e) << " (" << e << ")";
    const std::string detail = atmi::tplastdetail();
    if (!detail.empty()) std::cerr << " - " << detail;
    std::cerr << std::endl;
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string address;
    int txTimeout = 0;
    std::optional<std::string> sql;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument as the option's value by advancing i. A missing value prints
        // the usage and exits with 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage();
                std::exit(2);
            }
            return argv[++i];
        };
        // User and password are stored in WSUSER and WSPASSWD, replacing the environment values
        // that serve as their defaults. A -t value that is not a number gives 0 from atoi, which
        // means no transaction.
        if (a == "-a" || a == "--address") address = value();
        else if (a == "-u" || a == "--user") ::setenv("WSUSER", value().c_str(), 1);
        else if (a == "-p" || a == "--password") ::setenv("WSPASSWD", value().c_str(), 1);
        else if (a == "-t") txTimeout = std::atoi(value().c_str());
        else if (a == "--sql") sql = value();
        else if (a == "-h" || a == "--help") {
            usage();
            return 0;
        } else {
            usage();
            return 2;
        }
    }
    if (!address.empty()) {
        // Adds the // prefix when it is missing, so "host:9000" becomes WSNADDR=//host:9000.
        const std::string env = "WSNADDR=" + (address.rfind("//", 0) == 0 ? address : "//" + address);
        atmi::tuxputenv(env.c_str());
    }
    // Checked after the put, so either -a or an inherited WSNADDR is enough.
    if (!atmi::tuxgetenv("WSNADDR")) {
        std::cerr << "zorvik-call: no server address: give -a //HOST:PORT or set WSNADDR\n";
        return 2;
    }

    std::vector<Request> requests;
    if (sql) {
        Request r;
        const auto [service, field] = sqlRoute(*sql);
        r.service = service;
        r.fields.add(field, *sql);
        r.empty = false;
        requests.push_back(std::move(r));
    } else {
        Request cur;
        std::string line;
        int lineNo = 0;
        // Ignores runs of blank lines while cur is still empty. A request that has fields but no
        // SRVCNM fails the whole run.
        auto flush = [&] {
            if (cur.empty) return true;
            if (cur.service.empty()) {
                std::cerr << "zorvik-call: request ending at line " << lineNo << " has no SRVCNM line\n";
                return false;
            }
            requests.push_back(std::move(cur));
            // Resets the moved-from request so the next one starts with a fresh buffer and empty
            // set to true.
            cur = Request{};
            return true;
        };
        while (std::getline(std::cin, line)) {
            ++lineNo;
            // Drops the carriage return of CRLF input before the blank-line test.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty()) {
                if (!flush()) return 2;
                continue;
            }
            // Lines starting with # are skipped and do not mark the request as started.
            if (line[0] == '#') continue;
            const auto tab = line.find('\t');
            // A line without a tab is accepted only if it has no spaces; the whole line is then
            // the name and the value is empty.
            if (tab == std::string::npos && line.find(' ') != std::string::npos) {
                std::cerr << "zorvik-call: line " << lineNo << ": name and value are separated by a tab, not blanks"
                          << " (NAME<TAB>value): " << line << "\n";
                return 2;
            }
            const std::string name = line.substr(0, tab);
            const std::string val = tab == std::string::npos ? std::string() : unescape(line.substr(tab + 1));
            // Set before the SRVCNM check, so a lone SRVCNM line also starts a request. A repeated
            // SRVCNM keeps the last one.
            cur.empty = false;
            if (name == "SRVCNM") {
                cur.service = val;
                continue;
            }
            const auto id = fml::fieldId(name);
            if (!id) {
                std::cerr << "zorvik-call: line " << lineNo << ": unknown field " << name << "\n";
                return 2;
            }
            // When add fails, the buffer grows and add runs once more. From 1048576 allocated, a
            // 100-byte value gives 2097152 + 100 + 64 = 2097316.
            if (!cur.fields.add(*id, val)) {
                cur.fields.setAllocated(cur.fields.allocated() * 2 + val.size() + 64);
                cur.fields.add(*id, val);
            }
        }
        // Sends a last request that is not followed by a blank line.
        if (!flush()) return 2;
    }

    // All input is parsed before joining, so any input error exits with 2 without contacting the
    // server.
    if (atmi::tpinit() == -1) return failWith("cannot join the application");
    if (txTimeout > 0 && atmi::tpbegin(static_cast<unsigned long>(txTimeout), 0) == -1) {
        const int rc = failWith("cannot begin a transaction");
        atmi::tpterm();
        return rc;
    }
    int status = 0;
    for (Request& r : requests) {
        // tpcall gets the address of reply, so the buffer freed below is whatever reply points to
        // afterwards.
        fml::Buffer* reply = atmi::tpalloc("FML32", nullptr, 4096);
        long len = 0;
        const int rc = atmi::tpcall(r.service.c_str(), &r.fields, 0, &reply, &len, 0);
        if (rc == -1) {
            status = failWith("call " + r.service + " failed");
            if (reply->fieldCount() > 0) printBuffer(*reply);
        } else {
            printBuffer(*reply);
        }
        atmi::tpfree(reply);
        // Stops at the first failed call, so later requests are never sent.
        if (status != 0) break;
    }
    if (txTimeout > 0) {
        // A transaction that is not committed is rolled back: by the abort here, or by the
        // server when the connection is gone.
        bool rolledBack = status != 0;
        if (status != 0) {
            // Aborts only while a transaction is still active at this level.
            if (atmi::tpgetlev()) atmi::tpabort(0);
        } else if (atmi::tpcommit(0) == -1) {
            status = failWith("commit failed");
            // Only TPEABORT counts as a rollback; other commit errors report the failure without
            // the rollback message.
            rolledBack = atmi::gettperrno() == atmi::TPEABORT;
        }
        if (rolledBack) std::cerr << "zorvik-call: transaction rolled back: none of its requests took effect\n";
    }
    // The session ends on every path after tpinit, and the exit status is 0 or 1.
    atmi::tpterm();
    return status;
}
