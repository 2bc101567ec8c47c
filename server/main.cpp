// zorvik-server: the reference application server.
#include "log.h"
#include "server.h"
#include "sqliteimport.h"
#include "staticexport.h"
#include "store.h"
#include "users.h"

#include "wire/io.h"

#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

void usage() {
    std::cout <<
        "usage: zorvik-server [options]\n"
        "  --listen HOST:PORT   address to listen on (default 127.0.0.1:7001; port 0 = any free port)\n"
        "  --db FILE            SQLite database (created from the schema when new; default zorvik.db)\n"
        "  --db postgresql://USER@HOST:PORT/DB\n"
        "                       a PostgreSQL database instead (libpq connection string); the schema is\n"
        "                       made when it has no tables yet\n"
        "  --schema FILE        schema for a new database (default " << server::defaultSchemaFile() << ")\n"
        "  --seed FILE.sql      SQL file loaded at start (repeatable)\n"
        "  --log-level LEVEL    error | warn | info | debug (default info)\n"
        "  --max-sessions N     most clients at once (default 256)\n"
        "  --users FILE         users who may join (NAME ROLE sha256:SALT:HEX a line); without it anyone\n"
        "                       on this machine joins as administrator (loopback addresses only)\n"
        "  --hash-password      read a password from standard input, print its users-file hash and exit\n"
        "  --max-tx-timeout S   longest transaction a client may ask for (default 60)\n"
        "  --lock-wait S        longest wait for the database's write lock (default 30)\n"
        "  --call-timeout S     a statement outside a transaction is stopped after this (default 60)\n"
        "  --join-timeout S     a connection must join within this (default 10)\n"
        "  --idle-timeout S     a connection without requests is closed after this (default 600)\n"
        "  --max-per-peer N     most connections from one address (default 64)\n"
        "  --max-request MIB    largest request in MiB (default 16)\n"
        "  --list-services      print the services and exit\n"
        "  --export-static FILE write the client's parameter table file (StaticData.bin) from the\n"
        "                       database's tsm_para_value and exit\n"
        "  --import-sqlite FILE copy every table of a SQLite database into the PostgreSQL database of\n"
        "                       --db (prepared as a start does) in one transaction, and exit; the\n"
        "                       tables copied must hold no rows there yet\n"
        "  --help               this text\n";
}

// A whole number from lo to hi given to an option; exits with a usage error otherwise.
std::size_t count(const std::string& option, const std::string& text, std::size_t lo, std::size_t hi = 1000000) {
    // The whole text must be digits: "12x", "" and "-1" all fail, as does any value outside lo to
    // hi. Exit code 2 marks a usage error, while 1 below marks a failure at run time.
    std::size_t n = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (ec != std::errc() || end != text.data() + text.size() || n < lo || n > hi) {
        std::cerr << "zorvik-server: " << option << " needs a whole number from " << lo << " to " << hi << ", not '"
                  << text << "'\n";
        std::exit(2);
    }
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    // Defaults are set before parsing so that any option can override them. A repeated option
    // replaces its earlier value, except --seed, which appends.
    server::ServerOptions options;
    options.port = 7001;
    options.store.path = "zorvik.db";
    options.store.schemaFile = server::defaultSchemaFile();
    bool listOnly = false;
    std::string exportStatic, importSqlite;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument as this option's value by advancing i, so the loop never
        // treats that value as an option. A missing value is a usage error.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::cerr << "zorvik-server: " << a << " needs a value\n";
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--listen") {
            const std::string v = value();
            std::string host;
            std::uint16_t port = 0;
            if (v.size() > 2 && v.substr(v.size() - 2) == ":0") {
                host = v.substr(0, v.size() - 2);
            } else if (!wire::parseAddress(v, host, port)) {
                std::cerr << "zorvik-server: bad address " << v << " (expected HOST:PORT)\n";
                return 2;
            }
            options.host = host;
            options.port = port;
        } else if (a == "--db") {
            options.store.path = value();
        } else if (a == "--schema") {
            options.store.schemaFile = value();
        } else if (a == "--seed") {
            // Each --seed adds one more file, and the vector keeps the command-line order.
            options.store.seeds.push_back(value());
        } else if (a == "--log-level") {
            server::LogLevel level;
            if (!server::parseLogLevel(value(), level)) {
                std::cerr << "zorvik-server: log level must be error, warn, info or debug\n";
                return 2;
            }
            // Takes effect at once, so messages logged later in startup already use this level.
            server::setLogLevel(level);
        } else if (a == "--max-sessions") {
            options.maxSessions = static_cast<std::size_t>(std::stoul(value()));
        } else if (a == "--users") {
            options.usersFile = value();
        } else if (a == "--hash-password") {
            // Acts where it appears and exits at once, so options after it are never read. Only
            // the first input line is the password, and a trailing carriage return from CRLF input
            // is dropped.
            std::string password;
            std::getline(std::cin, password);
            if (!password.empty() && password.back() == '\r') password.pop_back();
            if (password.empty()) {
                std::cerr << "zorvik-server: --hash-password reads the password from standard input\n";
                return 2;
            }
            std::cout << server::hashPassword(password) << "\n";
            return 0;
        } else if (a == "--max-tx-timeout") {
            options.maxTxTimeout = std::chrono::seconds(count(a, value(), 1));
        } else if (a == "--lock-wait") {
            options.lockWait = std::chrono::seconds(count(a, value(), 1));
        } else if (a == "--call-timeout") {
            options.callTimeout = std::chrono::seconds(count(a, value(), 1));
        } else if (a == "--join-timeout") {
            options.joinTimeout = std::chrono::seconds(count(a, value(), 1));
        } else if (a == "--idle-timeout") {
            options.idleTimeout = std::chrono::seconds(count(a, value(), 1));
        } else if (a == "--max-per-peer") {
            options.maxPerPeer = count(a, value(), 1);
        } else if (a == "--max-request") {
            // The cap of 256 keeps the byte count within 32 bits: 256 MiB is 268435456 bytes.
            options.maxRequestBytes = static_cast<std::uint32_t>(count(a, value(), 1, 256)) * 1024u * 1024u;
        } else if (a == "--export-static") {
            exportStatic = value();
        } else if (a == "--import-sqlite") {
            importSqlite = value();
        } else if (a == "--list-services") {
            listOnly = true;
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            std::cerr << "zorvik-server: unknown option " << a << "\n";
            usage();
            return 2;
        }
    }
    // Runs only after every option is parsed, so a bad later option still fails. The modes are
    // checked in order (list, import, export, then serving), and the first one set wins.
    if (listOnly) {
        const server::ServiceRegistry r = server::defaultRegistry();
        // Prints each service name and its summary, separated by a tab, one per line.
        for (const std::string& name : r.names()) std::cout << name << "\t" << r.find(name)->summary << "\n";
        return 0;
    }

    if (!importSqlite.empty()) {
        // Only a PostgreSQL target is accepted. Seeds are refused because every row comes from the
        // SQLite file.
        if (!server::Store::isPostgresUrl(options.store.path)) {
            std::cerr << "zorvik-server: --import-sqlite copies into PostgreSQL: give --db postgresql://...\n";
            return 2;
        }
        if (!options.store.seeds.empty()) {
            std::cerr << "zorvik-server: --import-sqlite loads no --seed files (the rows come from " << importSqlite
                      << ")\n";
            return 2;
        }
        server::SqliteImportReport report;
        std::string error;
        // importSqlite calls this once per copied table, and endl flushes each line so progress
        // shows during a long import.
        const auto line = [](const server::ImportedTable& t) {
            char buf[96];
            std::snprintf(buf, sizeof buf, "%-32s %10zu %s", t.name.c_str(), t.rows, t.rows == 1 ? "row" : "rows");
            std::cout << buf;
            if (t.created) std::cout << " (new table)";
            if (!t.addedColumns.empty()) {
                std::cout << " (added columns:";
                for (const std::string& c : t.addedColumns) std::cout << " " << c;
                std::cout << ")";
            }
            std::cout << std::endl;
        };
        if (!server::importSqlite(options.store, importSqlite, report, error, line)) {
            std::cerr << "zorvik-server: import of " << importSqlite << ": " << error << "\n";
            return 1;
        }
        // Reached only after a successful import. Prints where each copied sequence continues and
        // each object that was not copied.
        for (const server::ImportedSequence& s : report.sequences)
            std::cout << "sequence " << s.name << " goes on at " << s.next << std::endl;
        for (const std::string& what : report.notCopied)
            std::cout << "not copied: " << what << " (make it again on PostgreSQL if it is still wanted)" << std::endl;
        char total[160];
        // Rows per second is 0 when the import took no measurable time, which avoids dividing by
        // zero. For example, 12000 rows in 2.0 s prints 6000 rows/s.
        std::snprintf(total, sizeof total, "imported %zu rows of %zu tables and %zu sequence%s in %.1f s (%.0f rows/s)",
                      report.rows, report.tables.size(), report.sequences.size(), report.sequences.size() == 1 ? "" : "s",
                      report.seconds,
                      report.seconds > 0 ? double(report.rows) / report.seconds : 0.0);
        std::cout << total << std::endl;
        return 0;
    }

    if (!exportStatic.empty()) {
        // The database is prepared as for serving (created from the schema when new, seeds
        // loaded), then its parameter table is written out.
        server::Store store(options.store);
        std::string error;
        // Declared outside the condition so the connection made inside it is still open while the
        // export uses its handle.
        std::unique_ptr<server::Db> db;
        std::size_t rows = 0;
        // Short-circuits: prepare must succeed before connect, and connect before the export.
        // error holds the message of whichever step failed.
        if (!store.prepare(error) || !(db = store.connect(error)) ||
            !server::exportStaticData(server::DbRef(db->handle(), db->pg()), exportStatic, error, &rows)) {
            std::cerr << "zorvik-server: " << error << "\n";
            return 1;
        }
        std::cout << "wrote " << rows << " parameter rows to " << exportStatic << std::endl;
        return 0;
    }

    // Signals are taken by sigwait below; block them before any thread starts.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    // Threads inherit the signal mask of the thread that creates them. Blocking SIGINT and SIGTERM
    // before the server is built means none of its threads takes them, and only sigwait below
    // receives them.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);

    server::Server srv(options);
    std::string error;
    // A start failure prints the server's error text and exits with status 1.
    if (!srv.start(error)) {
        std::cerr << "zorvik-server: " << error << "\n";
        return 1;
    }
    // A password in a connection string stays out of the output.
    std::string shown = options.store.path;
    if (server::Store::isPostgresUrl(shown)) {
        const std::size_t scheme = shown.find("://") + 3, at = shown.find('@', scheme);
        const std::size_t colon = shown.find(':', scheme);
        if (at != std::string::npos && colon < at) shown.replace(colon + 1, at - colon - 1, "***");
    }
    std::cout << "zorvik-server listening on " << srv.address() << " (database " << shown << ")" << std::endl;
    int sig = 0;
    // Blocks the main thread until SIGINT or SIGTERM arrives. srv.stop then shuts the server down
    // before the program exits with status 0.
    sigwait(&set, &sig);
    // Logged at Info, so the message is hidden only when the level is error or warn.
    server::log(server::LogLevel::Info, std::string("stopping on ") + (sig == SIGINT ? "SIGINT" : "SIGTERM"));
    srv.stop();
    return 0;
}
