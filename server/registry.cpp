/*
 * Builds the default registry from the SQL and business service sets, and reads one request field
 * occurrence as text, empty when absent.
 */
#include "registry.h"

#include "fml/fields.h"

namespace server {

ServiceRegistry defaultRegistry() {
    ServiceRegistry r;
    registerSqlServices(r);
    registerBusinessServices(r);
    return r;
}

std::string requestField(const fml::Buffer& request, int n, int occurrence) {
    const auto v = request.get(fml::FIELD(n), occurrence);
    return v ? std::string(*v) : std::string();
}

}  // namespace server
