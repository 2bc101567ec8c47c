#include "registry.h"
#include "services.h"

namespace server {

void registerAgreementServices(ServiceRegistry&) {}

}  // namespace server
