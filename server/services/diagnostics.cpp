// Diagnostic services, for checking a client's handling of failures and transactions.
#include "registry.h"
#include "services.h"

namespace server {

namespace {

// MTS_00_0001: FIELD1 "fail" makes the call fail with FIELD2 as its message (an empty
// FIELD2 gives an empty message); anything else succeeds. FIELD3, when given, is written
// to tsm_diagnostic_log first, so a test can see whether the work of a failed or
// rolled-back call stayed.
ServiceOutcome diagnostic(ServiceContext& c) {
    const std::string note = requestField(c.request, 3);
    if (!note.empty()) {
        Statement s(DbRef(c), "insert into tsm_diagnostic_log (note) values (?)");
        s.bind(1, note);
        if (!s.run()) return ServiceOutcome::failure(s.error());
    }
    if (requestField(c.request, 1) == "fail") return ServiceOutcome::failure(requestField(c.request, 2));
    return ServiceOutcome::success();
}

}  // namespace

void registerDiagnosticServices(ServiceRegistry& r) {
    r.add("MTS_00_0001", {diagnostic, nullptr,
                          "diagnostic: FIELD1 \"fail\" fails with FIELD2 as message; FIELD3 is first written to "
                          "tsm_diagnostic_log",
                          true});
}

}  // namespace server
