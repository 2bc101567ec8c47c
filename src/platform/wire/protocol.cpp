/*
 * Encodes and decodes the wire frames of requests and replies. Encoders append content after four
 * placeholder bytes from startFrame, and frame() then patches in the little-endian length, so no
 * second buffer is needed. Decoders take content with the prefix already removed and read it
 * through In, a bounds-checked cursor whose methods return false rather than read past the end. A
 * decoder assigns out only after the whole frame has checked out.
 */
#include "protocol.h"

namespace wire {

namespace {

void putU16(std::string& o, std::uint16_t v) {
    o.push_back(char(v & 0xff));
    o.push_back(char(v >> 8));
}
void putU32(std::string& o, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(char((v >> (8 * i)) & 0xff));
}
// Strings longer than 65535 bytes are cut to that length rather than rejected, so the prefix
// always matches the bytes written.
void putStr16(std::string& o, std::string_view s) {
    const std::size_t n = s.size() > 0xffff ? 0xffff : s.size();
    putU16(o, static_cast<std::uint16_t>(n));
    o.append(s.substr(0, n));
}

// p_ never exceeds s_.size(), so s_.size() - p_ cannot wrap and every bounds check is exact.
class In {
public:
    explicit In(std::string_view s) : s_(s) {}
    bool u8(std::uint8_t& v) {
        if (s_.size() - p_ < 1) return false;
        v = static_cast<std::uint8_t>(s_[p_++]);
        return true;
    }
    bool u16(std::uint16_t& v) {
        if (s_.size() - p_ < 2) return false;
        v = static_cast<std::uint16_t>(std::uint8_t(s_[p_]) | (std::uint8_t(s_[p_ + 1]) << 8));
        p_ += 2;
        return true;
    }
    bool u32(std::uint32_t& v) {
        if (s_.size() - p_ < 4) return false;
        v = 0;
        for (int i = 0; i < 4; ++i) v |= std::uint32_t(std::uint8_t(s_[p_ + std::size_t(i)])) << (8 * i);
        p_ += 4;
        return true;
    }
    // Fails when the declared length is above max or beyond the remaining bytes. p_ may already
    // have moved past the length field, so an In that failed is not used again.
    bool str16(std::string& v, std::size_t max) {
        std::uint16_t n = 0;
        if (!u16(n) || n > max || s_.size() - p_ < n) return false;
        v.assign(s_.substr(p_, n));
        p_ += n;
        return true;
    }
    // Takes everything left and marks the input consumed, so atEnd() is true afterwards.
    std::string_view rest() {
        auto r = s_.substr(p_);
        p_ = s_.size();
        return r;
    }
    bool atEnd() const { return p_ == s_.size(); }

private:
    std::string_view s_;
    std::size_t p_ = 0;
};

// Frames are built with four placeholder bytes in front, filled with the length at the end.
std::string startFrame(std::size_t reserve) {
    std::string c;
    c.reserve(reserve + 4);
    c.append(4, '\0');
    return c;
}

// Example: for a Commit request, c holds the four placeholders and the op byte, so len is 1 and
// the frame becomes 01 00 00 00 04.
std::string frame(std::string&& c) {
    const auto len = static_cast<std::uint32_t>(c.size() - 4);
    for (int i = 0; i < 4; ++i) c[std::size_t(i)] = char((len >> (8 * i)) & 0xff);
    return std::move(c);
}

}  // namespace

std::string encodeRequest(const Request& r) {
    std::string c = startFrame(16 + r.client.size() + r.user.size() + r.password.size() + r.service.size() +
                               r.body.size());
    c.push_back(static_cast<char>(r.op));
    switch (r.op) {
    case Op::Init:
        putU16(c, r.version);
        putStr16(c, r.client);
        // The credential pair is written only when either part is non-empty; the decoder looks for
        // it only when bytes remain after the client name.
        if (!r.user.empty() || !r.password.empty()) {
            putStr16(c, r.user);
            putStr16(c, r.password);
        }
        break;
    case Op::Call:
        putU32(c, r.flags);
        putStr16(c, r.service);
        c += r.body;
        break;
    case Op::Begin: putU32(c, r.timeout); break;
    // Commit, Abort and Term carry the op byte alone, and any other op is encoded the same way.
    default: break;
    }
    return frame(std::move(c));
}

std::string encodeCall(std::uint32_t flags, std::string_view service, const fml::Buffer& body) {
    std::string c = startFrame(16 + service.size() + body.encodedSize());
    c.push_back(static_cast<char>(Op::Call));
    putU32(c, flags);
    putStr16(c, service);
    body.encodeTo(c);
    return frame(std::move(c));
}

namespace {

// Builds all of a reply but its body and leaves the length unpatched, so the caller can append the
// body before frame() fills in the length.
std::string replyHead(const Reply& r, std::size_t bodySize) {
    std::string c = startFrame(16 + r.detail.size() + bodySize);
    c.push_back(static_cast<char>(Op::Reply));
    putU32(c, r.error);
    putU32(c, r.urcode);
    putStr16(c, r.detail);
    return c;
}

}  // namespace

std::string encodeReply(const Reply& r) {
    std::string c = replyHead(r, r.body.size());
    c += r.body;
    return frame(std::move(c));
}

std::string encodeReply(const Reply& r, const fml::Buffer& body) {
    std::string c = replyHead(r, body.encodedSize());
    body.encodeTo(c);
    return frame(std::move(c));
}

std::string encodeReplyPart(const fml::Buffer& part) {
    std::string c = startFrame(1 + part.encodedSize());
    c.push_back(static_cast<char>(Op::ReplyPart));
    part.encodeTo(c);
    return frame(std::move(c));
}

// body views into f, so f's storage must outlive it.
bool decodeReplyPart(std::string_view f, std::string_view& body) {
    if (f.empty() || static_cast<std::uint8_t>(f[0]) != static_cast<std::uint8_t>(Op::ReplyPart)) return false;
    body = f.substr(1);
    return true;
}

bool decodeRequest(std::string_view f, Request& out) {
    std::string_view body;
    if (!decodeRequest(f, out, body)) return false;
    out.body.assign(body);
    return true;
}

bool decodeRequest(std::string_view f, Request& out, std::string_view& body) {
    In in(f);
    body = {};
    std::uint8_t op = 0;
    if (!in.u8(op)) return false;
    Request r;
    r.op = static_cast<Op>(op);
    switch (r.op) {
    case Op::Init:
        if (!in.u16(r.version) || !in.str16(r.client, kMaxIdentity)) return false;
        // Once any bytes follow the client name, both user and password must be present, and
        // nothing may follow them.
        if (!in.atEnd() && (!in.str16(r.user, kMaxIdentity) || !in.str16(r.password, kMaxIdentity))) return false;
        if (!in.atEnd()) return false;
        break;
    case Op::Call:
        if (!in.u32(r.flags) || !in.str16(r.service, kMaxServiceName)) return false;
        body = in.rest();
        break;
    case Op::Begin:
        if (!in.u32(r.timeout) || !in.atEnd()) return false;
        break;
    case Op::Commit:
    case Op::Abort:
    case Op::Term:
        if (!in.atEnd()) return false;
        break;
    // Reply, ReplyPart and unknown op values are not requests.
    default: return false;
    }
    // out is assigned only on success, so a failed decode leaves it as it was, although body was
    // already cleared above.
    out = std::move(r);
    return true;
}

bool decodeReplyHeader(std::string_view f, Reply& out, std::string_view& body) {
    In in(f);
    std::uint8_t op = 0;
    Reply r;
    // The detail limit is the str16 maximum, so any length the prefix can state is accepted as
    // long as the bytes are there.
    if (!in.u8(op) || op != static_cast<std::uint8_t>(Op::Reply) || !in.u32(r.error) || !in.u32(r.urcode) ||
        !in.str16(r.detail, 0xffff))
        return false;
    body = in.rest();
    out = std::move(r);
    return true;
}

bool decodeReply(std::string_view f, Reply& out) {
    std::string_view body;
    if (!decodeReplyHeader(f, out, body)) return false;
    out.body.assign(body);
    return true;
}

const char* opName(Op op) {
    switch (op) {
    case Op::Init: return "init";
    case Op::Call: return "call";
    case Op::Begin: return "begin";
    case Op::Commit: return "commit";
    case Op::Abort: return "abort";
    case Op::Term: return "term";
    case Op::Reply: return "reply";
    case Op::ReplyPart: return "reply part";
    }
    return "?";
}

}  // namespace wire
