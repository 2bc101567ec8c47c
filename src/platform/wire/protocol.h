// The wire protocol between the client transport and the application server.
//
// A frame is a little-endian u32 length followed by that many bytes: one operation byte and
// the operation's payload. A request carries one operation; the server answers each request
// with exactly one reply frame (operation Reply). See docs/wire-protocol.md.
#pragma once

#include "fml/fml32.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace wire {

constexpr std::uint16_t kProtocolVersion = 1;
// Largest frame either side accepts (the length prefix excluded).
constexpr std::uint32_t kMaxFrame = 256u * 1024u * 1024u;
// Largest request the server accepts unless told otherwise.
constexpr std::uint32_t kDefaultMaxRequest = 16u * 1024u * 1024u;
// Longest user name, password and client name in an init request.
constexpr std::size_t kMaxIdentity = 256;
// Longest service name.
constexpr std::size_t kMaxServiceName = 127;

enum class Op : std::uint8_t {
    Init = 1,    // u16 version, str16 client name [, str16 user, str16 password]
    Call = 2,    // u32 flags, str16 service, rest = field buffer
    Begin = 3,   // u32 timeout seconds
    Commit = 4,  // empty
    Abort = 5,   // empty
    Term = 6,    // empty
    Reply = 0x80,     // u32 error number, u32 user return code, str16 detail, rest = field buffer
    ReplyPart = 0x81  // rest = field buffer: rows of a large reply sent ahead of its Reply
};

struct Request {
    Op op = Op::Init;
    std::uint16_t version = kProtocolVersion;
    std::string client;   // Init
    std::string user;     // Init: the credential (both empty: none given)
    std::string password; // Init
    std::uint32_t flags = 0;    // Call
    std::string service;        // Call
    std::uint32_t timeout = 0;  // Begin, seconds
    std::string body;           // Call: encoded field buffer
};

struct Reply {
    std::uint32_t error = 0;   // the monitor's error number, 0 = success
    std::uint32_t urcode = 0;
    std::string detail;        // diagnostic text for the client log (not shown to operators)
    std::string body;          // encoded field buffer (Call replies)
};

// Encode into a complete frame (length prefix included).
std::string encodeRequest(const Request& r);
std::string encodeReply(const Reply& r);
// The same with the field buffer encoded straight into the frame (r.body stays unused).
std::string encodeReply(const Reply& r, const fml::Buffer& body);
// A part of a large reply: fields whose occurrences come before those of the next part and
// of the final reply.
std::string encodeReplyPart(const fml::Buffer& part);
// The field buffer of a ReplyPart frame's content; false when the content is not one.
bool decodeReplyPart(std::string_view frame, std::string_view& body);
// A call request straight from the field buffer (no copy of the encoded body in between).
std::string encodeCall(std::uint32_t flags, std::string_view service, const fml::Buffer& body);
// Decode a frame's content (without the length prefix). False on any inconsistency.
bool decodeRequest(std::string_view frame, Request& out);
// The same without copying a call's body: out.body stays empty and body views into frame.
bool decodeRequest(std::string_view frame, Request& out, std::string_view& body);
bool decodeReply(std::string_view frame, Reply& out);
// The same without copying the body: out.body stays empty and body views into frame.
bool decodeReplyHeader(std::string_view frame, Reply& out, std::string_view& body);

const char* opName(Op op);

}  // namespace wire
