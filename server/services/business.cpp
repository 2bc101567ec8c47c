// Business services of the reference server. Each screen's services are registered here;
// docs/services.md describes them.
#include "registry.h"
#include "services.h"

namespace server {

void registerBusinessServices(ServiceRegistry& r) {
    registerInvoiceServices(r);
    registerChargingServices(r);
    registerReportServices(r);
    registerStatisticsServices(r);
    registerQueryServices(r);
    registerRefundOrderServices(r);
    registerNumberServices(r);
    registerAgreementServices(r);
    registerStaffServices(r);
    registerFeeMappingServices(r);
    registerWorkflowServices(r);
    registerOnceBillServices(r);
    registerDiagnosticServices(r);
}

}  // namespace server
