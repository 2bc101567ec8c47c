// The registry of services: name -> handler. A handler gets the request fields and a
// database connection inside the caller's transaction (or a transaction of its own), and
// fills the reply fields or fails with a text.
#pragma once

#include "fml/fml32.h"

#include <sqlite3.h>

struct pg_conn;  // libpq's PGconn

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace server {

struct ServiceContext {
    sqlite3* db = nullptr;  // nullptr when the server runs on PostgreSQL (then pg is set)
    const fml::Buffer& request;
    fml::Buffer& reply;           // unbounded; add with addUnbounded
    bool inTransaction = false;   // true when the call joined the client's transaction
    int session = 0;
    // Sends rows of a large reply ahead of it (occurrences that come before those still to be
    // added to reply); false when the connection failed. Empty when the caller takes no parts.
    std::function<bool(fml::Buffer&&)> sendPart;
    // The joined user may change the schema (CREATE, DROP, ALTER); a service that runs such a
    // statement sets changedSchema (the server logs it).
    bool mayChangeSchema = true;
    bool changedSchema = false;
    pg_conn* pg = nullptr;  // the PostgreSQL connection, for services with anyStore
};

struct ServiceOutcome {
    bool ok = true;
    std::string message;  // RETMSG; the failure text when !ok
    static ServiceOutcome success(std::string msg = {}) { return {true, std::move(msg)}; }
    static ServiceOutcome failure(std::string msg) { return {false, std::move(msg)}; }
};

using ServiceHandler = std::function<ServiceOutcome(ServiceContext&)>;
// Tells from the request whether the call writes (its own transaction then takes the write
// lock at once). Without one, a service counts as writing.
using WritesPredicate = std::function<bool(const fml::Buffer&)>;

struct ServiceInfo {
    ServiceHandler handler;
    WritesPredicate writes;
    std::string summary;  // one line for `zorvik-server --list-services` and the docs
    // Runs on PostgreSQL as well as on SQLite (the others are refused on a PostgreSQL server).
    bool anyStore = false;
};

class ServiceRegistry {
public:
    void add(const std::string& name, ServiceInfo info) { services_[name] = std::move(info); }
    const ServiceInfo* find(const std::string& name) const {
        auto it = services_.find(name);
        return it == services_.end() ? nullptr : &it->second;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> n;
        for (const auto& [k, v] : services_) n.push_back(k);
        return n;
    }

private:
    std::map<std::string, ServiceInfo> services_;
};

// MPubService, MExecSqlDB, MExecSqlDBTw.
void registerSqlServices(ServiceRegistry& registry);
// The business services the screens call.
void registerBusinessServices(ServiceRegistry& registry);
// Everything the reference server offers.
ServiceRegistry defaultRegistry();

// Helpers for handlers.
std::string requestField(const fml::Buffer& request, int n, int occurrence = 0);

}  // namespace server
