/*
 * Tests the wire layer's framing, its request and reply decoding, and its address parsing. Each
 * encoded frame is four bytes longer than its content, and `content` strips those bytes so the
 * decoders see only the content. Every Request field round trips. A call's body can also be
 * returned as a view into the frame instead of being copied. Truncated, over-long or trailing-byte
 * content is refused, and request content is not accepted as a reply. parseAddress takes host:port
 * with an optional leading "//" and a bracketed IPv6 host.
 */
#include "wire/io.h"
#include "wire/protocol.h"

#include <gtest/gtest.h>

using namespace wire;

namespace {
// substr(4) gives an empty string for a frame of exactly four bytes and throws std::out_of_range
// for a shorter one.
std::string content(const std::string& frame) { return frame.substr(4); }
}  // namespace

TEST(Protocol, RequestsRoundTrip) {
    Request call;
    call.op = Op::Call;
    call.flags = 8;
    call.service = "MBM_04_0029";
    // The explicit length 8 keeps the four NUL bytes; the const char* constructor alone would stop
    // at the first NUL and give "ZF32".
    call.body = std::string("ZF32\0\0\0\0", 8);
    Request begin;
    begin.op = Op::Begin;
    begin.timeout = 30;
    Request init;
    init.client = "zorvik";
    Request withCredential = init;
    withCredential.user = "counter";
    // Non-ASCII text and spaces in the password must come back byte for byte.
    withCredential.password = "密码 with spaces";
    for (const Request& r :
         {call, begin, init, withCredential, Request{Op::Commit}, Request{Op::Abort}, Request{Op::Term}}) {
        const std::string f = encodeRequest(r);
        ASSERT_EQ(f.size(), content(f).size() + 4);
        Request back;
        ASSERT_TRUE(decodeRequest(content(f), back)) << opName(r.op);
        EXPECT_EQ(back.op, r.op);
        // The expected flags are r.flags only for a Call and 0 for every other op.
        EXPECT_EQ(back.flags, r.op == Op::Call ? r.flags : 0u);
        EXPECT_EQ(back.service, r.service);
        EXPECT_EQ(back.timeout, r.timeout);
        EXPECT_EQ(back.body, r.body);
        EXPECT_EQ(back.client, r.client);
        EXPECT_EQ(back.user, r.user);
        EXPECT_EQ(back.password, r.password);
    }
    // A call's body is not copied: it is a view into the frame.
    const std::string f = content(encodeCall(8, "MBM_04_0029", fml::Buffer(64)));
    Request back;
    std::string_view body;
    // The three-argument overload puts the call body into `body` and leaves back.body empty, so
    // `body` is valid only while `f` lives.
    ASSERT_TRUE(decodeRequest(f, back, body));
    EXPECT_EQ(back.service, "MBM_04_0029");
    EXPECT_TRUE(back.body.empty());
    EXPECT_EQ(body, fml::Buffer(64).encode());
    // Together with the next line, this checks that the view lies wholly inside f's own storage.
    EXPECT_GE(body.data(), f.data());
    EXPECT_LE(body.data() + body.size(), f.data() + f.size());
}

TEST(Protocol, TruncatedOrUnknownContentIsRejected) {
    Request call;
    call.op = Op::Call;
    call.service = "MPubService";
    const std::string c = content(encodeRequest(call));
    // Every prefix short of the service name is malformed.
    for (std::size_t n = 0; n < 7 + call.service.size(); ++n) {
        Request r;
        EXPECT_FALSE(decodeRequest(c.substr(0, n), r)) << n;
    }
    Request r;
    // Single-byte content is refused.
    EXPECT_FALSE(decodeRequest(std::string("\x42", 1), r));
    EXPECT_FALSE(decodeRequest(content(encodeRequest(Request{Op::Commit})) + "x", r));  // trailing bytes
    Request longUser;
    longUser.user = std::string(300, 'u');
    // encodeRequest accepts a 300-character user, but decodeRequest refuses the result.
    EXPECT_FALSE(decodeRequest(content(encodeRequest(longUser)), r));
    EXPECT_FALSE(decodeRequest(content(encodeRequest(Request{Op::Init})) + std::string("\x03\0abc", 5), r));  // no password
    Request longName;
    longName.op = Op::Call;
    longName.service = std::string(200, 'S');
    // A 200-character service name is likewise encodable but refused on decode.
    EXPECT_FALSE(decodeRequest(content(encodeRequest(longName)), r));
}

TEST(Protocol, RepliesRoundTrip) {
    Reply rep;
    rep.error = 11;
    rep.urcode = 3;
    rep.detail = "失败";
    rep.body = "body";
    Reply back;
    ASSERT_TRUE(decodeReply(content(encodeReply(rep)), back));
    EXPECT_EQ(back.error, 11u);
    EXPECT_EQ(back.urcode, 3u);
    EXPECT_EQ(back.detail, "失败");
    EXPECT_EQ(back.body, "body");
    // Request content fed to decodeReply must fail.
    EXPECT_FALSE(decodeReply(content(encodeRequest(Request{Op::Commit})), back));
}

TEST(Address, MonitorFormsAreParsed) {
    std::string host;
    std::uint16_t port = 0;
    // The leading "//" is dropped from the host.
    ASSERT_TRUE(parseAddress("//127.0.0.1:7001", host, port));
    EXPECT_EQ(host, "127.0.0.1");
    EXPECT_EQ(port, 7001);
    ASSERT_TRUE(parseAddress("localhost:1", host, port));
    // The brackets around an IPv6 host are removed.
    ASSERT_TRUE(parseAddress("//[::1]:9", host, port));
    EXPECT_EQ(host, "::1");
    // Refused cases are: empty input, a missing host or port, port 0, a port above 65535 (70000),
    // and trailing non-digits in the port.
    for (const char* bad : {"", "//", "host", "host:", ":80", "host:0", "host:70000", "host:12x"})
        EXPECT_FALSE(parseAddress(bad, host, port)) << bad;
}
