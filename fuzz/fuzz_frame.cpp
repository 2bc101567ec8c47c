// Frame decoder: any bytes either decode to a request/reply that encodes back to an
// equivalent frame, or are refused; never a crash or an over-read.
#include "wire/protocol.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    wire::Request req;
    if (wire::decodeRequest(bytes, req)) {
        wire::Request again;
        if (!wire::decodeRequest(std::string_view(wire::encodeRequest(req)).substr(4), again) ||
            again.service != req.service || again.body != req.body || again.user != req.user ||
            again.password != req.password)
            std::abort();
    }
    wire::Reply rep;
    if (wire::decodeReply(bytes, rep)) {
        wire::Reply again;
        if (!wire::decodeReply(std::string_view(wire::encodeReply(rep)).substr(4), again) || again.body != rep.body)
            std::abort();
    }
    return 0;
}
