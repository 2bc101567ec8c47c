#include "registry.h"
#include "services.h"

namespace server {

void registerStaffServices(ServiceRegistry&) {}

}  // namespace server
