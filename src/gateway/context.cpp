/*
 * Each accessor returns one function-local static, created on first call and shared process-wide.
 */
#include "context.h"

namespace TGloble {

LoginContext& login() {
    static LoginContext l;
    return l;
}

ServiceAddresses& addresses() {
    static ServiceAddresses a;
    return a;
}

ConfigValues& config() {
    static ConfigValues c;
    return c;
}

}  // namespace TGloble
