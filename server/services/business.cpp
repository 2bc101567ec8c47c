// Business services of the reference server. Each screen issue adds the services its
// screens call; docs/services.md describes them.
#include "registry.h"

namespace server {

void registerBusinessServices(ServiceRegistry&) {}

}  // namespace server
