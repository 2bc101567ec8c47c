/*
 * Runs one throwaway PostgreSQL server per test process from the newest installed binaries.
 * shared() starts it once on first use and registers an exit handler that stops it; if the start
 * fails, the reason is kept for unavailable() and every call to shared() returns nullptr. start
 * makes a temporary directory holding the owner's pid, runs initdb with a random password, then
 * pg_ctl on a free loopback port. stop shuts the server down at once and deletes the directory,
 * and leftovers of dead processes are swept before each start. url, createDatabase and query all
 * connect with the generated password.
 */
#include "pg_cluster.h"

#include "test_server.h"

#include <libpq-fe.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <csignal>
#include <cerrno>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <stdexcept>

namespace testsupport {

namespace {

// The newest PostgreSQL of the Debian packages (/usr/lib/postgresql/<version>/bin).
std::string findBinDir() {
    std::string best;
    int bestVersion = -1;
    std::error_code ec;
    // With ec, a missing directory ends the loop with no entries instead of throwing, which leaves
    // best empty.
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
        const std::string v = e.path().filename().string();
        // atoi reads the leading digits of the directory name, so a name without leading digits
        // counts as 0. Only directories that hold bin/initdb compete.
        const int n = std::atoi(v.c_str());
        if (n > bestVersion && std::filesystem::exists(e.path() / "bin" / "initdb")) {
            bestVersion = n;
            best = (e.path() / "bin").string();
        }
    }
    return best;
}

// Binds port 0 on loopback so the kernel picks a free port, reads the port back and closes the
// socket. Another process may take the port before the server binds it, so start draws a new one
// on each attempt. Returns 0 if bind or getsockname fails.
int freePort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(fd);
    return port;
}

std::string randomHex(int bytes) {
    std::random_device rd;
    static constexpr char hex[] = "0123456789abcdef";
    std::string s;
    for (int i = 0; i < bytes; ++i) {
        // Each random byte becomes two lower-case hex digits, so 16 bytes give a 32-character
        // password.
        const unsigned v = rd() & 0xff;
        s.push_back(hex[v >> 4]);
        s.push_back(hex[v & 15]);
    }
    return s;
}

std::string tail(const std::string& file) {
    std::ifstream in(file);
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the last 2000 characters, enough for a failure message; a missing file gives an empty
    // string.
    return all.size() > 2000 ? all.substr(all.size() - 2000) : all;
}

// A cluster directory: "zorvik-pg-" and six characters, holding the owning test process's id.
constexpr const char* kDirPrefix = "zorvik-pg-";

bool ownerIsGone(const std::filesystem::path& dir) {
    std::ifstream in(dir / "owner");
    long pid = 0;
    if (!(in >> pid) || pid <= 0) return false;  // still being made, or not ours to judge
    // Only ESRCH means the process is gone. EPERM, a live process of another user, counts as
    // alive, so its cluster is left alone.
    return ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH;
}

// Clusters left running by test processes that died before their exit handlers ran (a crash,
// a ctest timeout) are stopped and removed, so they do not pile up across runs.
void sweepLeftovers(const std::string& bin, const std::string& runAs) {
    std::error_code ec;
    std::vector<std::filesystem::path> places = {"/tmp"};
    // Both /tmp and the temp directory are searched, because start puts clusters in /tmp when
    // running as root and in the temp directory otherwise.
    if (std::filesystem::temp_directory_path(ec) != "/tmp" && !ec) places.push_back(std::filesystem::temp_directory_path(ec));
    for (const auto& place : places) {
        for (const auto& e : std::filesystem::directory_iterator(place, ec)) {
            const std::string name = e.path().filename().string();
            if (name.rfind(kDirPrefix, 0) != 0 || !e.is_directory(ec) || !ownerIsGone(e.path())) continue;
            // A postmaster.pid means the server may still be running, so it is stopped first, in
            // immediate mode, before the directory is removed.
            if (std::filesystem::exists(e.path() / "data" / "postmaster.pid", ec)) {
                const std::string stop =
                    runAs + bin + "/pg_ctl -D " + (e.path() / "data").string() + " -m immediate -w stop >/dev/null 2>&1 </dev/null";
                if (std::system(stop.c_str()) != 0) continue;  // leave what cannot be stopped
            }
            std::filesystem::remove_all(e.path(), ec);
        }
    }
}

std::string& reason() {
    // A function-local static exists before its first use, whatever order the static objects of
    // other files are set up in.
    static std::string r;
    return r;
}

}  // namespace

PgCluster* PgCluster::shared() {
    // The lambda runs once, with thread-safe static initialisation; a failed start is not tried
    // again in the same process.
    static PgCluster* cluster = [] {
        auto* c = new PgCluster;
        if (!c->start(reason())) {
            delete c;
            return static_cast<PgCluster*>(nullptr);
        }
        // The handler calls shared() again, which by then returns the pointer already built. The
        // object is never deleted after a successful start, so stop, not the destructor, cleans
        // up.
        std::atexit([] {
            if (PgCluster* p = PgCluster::shared()) p->stop();
        });
        return c;
    }();
    return cluster;
}

const std::string& PgCluster::unavailable() { return reason(); }

// stop clears running_ and ownDir_ as it goes, so a second call from the destructor or the exit
// handler does nothing.
PgCluster::~PgCluster() { stop(); }

bool PgCluster::start(std::string& why) {
    bin_ = findBinDir();
    if (bin_.empty()) {
        why = "PostgreSQL is not installed (no /usr/lib/postgresql/<version>/bin/initdb; ./run deps installs it)";
        return false;
    }
    if (::geteuid() == 0) runAs_ = "runuser -u postgres -- ";  // PostgreSQL does not run as root
    sweepLeftovers(bin_, runAs_);
    // As root the postgres user must reach the directory: a TMPDIR under root's home would not do.
    std::error_code ec;
    std::string pattern = ((runAs_.empty() ? std::filesystem::temp_directory_path(ec) : std::filesystem::path("/tmp")) /
                           (std::string(kDirPrefix) + "XXXXXX"))
                              .string();
    // mkdtemp fills in the six X's in place and creates the directory with mode 0700, so pattern
    // then holds the real path.
    if (!mkdtemp(pattern.data())) {
        why = "cannot make a directory for the cluster: " + pattern;
        return false;
    }
    dir_ = pattern;
    // Every failure after this point returns with ownDir_ set, so deleting the failed cluster in
    // shared() removes the directory through stop.
    ownDir_ = true;
    // Until this pid is written, ownerIsGone says no, so a sweep run by another process leaves the
    // new directory alone.
    std::ofstream(dir_ + "/owner") << ::getpid() << "\n";
    if (!runAs_.empty()) {
        // The cluster belongs to the postgres user.
        const passwd* pw = ::getpwnam("postgres");
        if (!pw) {
            why = "the tests run as root and there is no postgres user to run PostgreSQL as";
            return false;
        }
        if (::chown(dir_.c_str(), pw->pw_uid, pw->pw_gid) != 0) {
            why = "cannot give " + dir_ + " to the postgres user";
            return false;
        }
    }
    // The password reaches initdb through a file rather than the command line, and the file is
    // removed once initdb has run.
    password_ = randomHex(16);
    const std::string pwfile = dir_ + "/pw";
    {
        std::ofstream pw(pwfile);
        pw << password_ << "\n";
    }
    if (!runAs_.empty()) {
        const passwd* p = ::getpwnam("postgres");
        if (::chown(pwfile.c_str(), p->pw_uid, p->pw_gid) != 0) {
            why = "cannot give the password file to the postgres user";
            return false;
        }
    }
    const std::string log = dir_ + "/setup.log";
    // The superuser name and password auth set here must match what url() builds.
    const std::string initdb = runAs_ + bin_ + "/initdb -D " + dir_ + "/data -U zorvik -A scram-sha-256 --pwfile=" +
                               pwfile + " -E UTF8 --locale=C.UTF-8 >" + log + " 2>&1 </dev/null";
    if (std::system(initdb.c_str()) != 0) {
        why = "initdb failed: " + tail(log);
        return false;
    }
    std::filesystem::remove(pwfile);
    // Up to five tries, each on a newly chosen port. -w waits up to 60 seconds for the server to
    // accept connections, and -k puts its socket in the cluster directory.
    for (int attempt = 0; attempt < 5 && !running_; ++attempt) {
        port_ = freePort();
        // Tests need no durability: nothing is flushed to the disk.
        const std::string ctl = runAs_ + bin_ + "/pg_ctl -D " + dir_ + "/data -l " + dir_ + "/server.log -w -t 60 -o \"-p " +
                                std::to_string(port_) + " -k " + dir_ +
                                " -c listen_addresses=127.0.0.1 -c fsync=off -c synchronous_commit=off"
                                " -c full_page_writes=off -c max_connections=200\" start >>" +
                                log + " 2>&1 </dev/null";
        running_ = std::system(ctl.c_str()) == 0;
    }
    if (!running_) {
        // Both the server log and the setup log are appended, since either may hold the cause.
        why = "PostgreSQL did not start: " + tail(dir_ + "/server.log") + tail(log);
        return false;
    }
    return true;
}

void PgCluster::stop() {
    if (running_) {
        running_ = false;
        const std::string ctl =
            runAs_ + bin_ + "/pg_ctl -D " + dir_ + "/data -m immediate -w stop >/dev/null 2>&1 </dev/null";
        if (std::system(ctl.c_str()) != 0) {
            // nothing more to do: the directory goes anyway
        }
    }
    if (ownDir_) {
        ownDir_ = false;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
}

std::string PgCluster::url(const std::string& db) const {
    // The password is hex, so it needs no escaping inside the URL.
    return "postgresql://zorvik:" + password_ + "@127.0.0.1:" + std::to_string(port_) + "/" + db;
}

std::string PgCluster::createDatabase(const std::string& name) {
    // Text sorts as the back end sorts it: Chinese in GB2312 (pinyin) order.
    query(url("postgres"), "CREATE DATABASE " + name +
                               " TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8' LOCALE_PROVIDER icu"
                               " ICU_LOCALE 'zh-u-co-gb2312'");
    return url(name);
}

// Opens a new connection for each call and closes it before returning or throwing. NULL values
// come back as empty strings, the same as empty text. If sql holds several statements, PQexec
// returns only the last result.
std::vector<std::vector<std::string>> PgCluster::query(const std::string& url, const std::string& sql) const {
    PGconn* c = PQconnectdb(url.c_str());
    if (PQstatus(c) != CONNECTION_OK) {
        const std::string m = PQerrorMessage(c);
        PQfinish(c);
        throw std::runtime_error("PostgreSQL: " + m);
    }
    PGresult* r = PQexec(c, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    std::vector<std::vector<std::string>> rows;
    if (st != PGRES_TUPLES_OK && st != PGRES_COMMAND_OK) {
        const std::string m = PQresultErrorMessage(r);
        PQclear(r);
        PQfinish(c);
        throw std::runtime_error("PostgreSQL: " + m + " in " + sql);
    }
    for (int i = 0; i < PQntuples(r); ++i) {
        std::vector<std::string> row;
        for (int j = 0; j < PQnfields(r); ++j) row.emplace_back(PQgetisnull(r, i, j) ? "" : PQgetvalue(r, i, j));
        rows.push_back(std::move(row));
    }
    PQclear(r);
    PQfinish(c);
    return rows;
}

}  // namespace testsupport
