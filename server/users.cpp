/*
 * Hashes passwords with a SHA-256 implemented here and checks them against the users file.
 * sha256Hex pads the input and passes each 64-byte block to compress, which updates an eight-word
 * state. hashPassword and verifyPassword both hash the salt followed by the password and use the
 * sha256:SALT:HEX form. UserTable::load parses the file into a map keyed by name, and check looks
 * a name up and verifies the password against that entry.
 */
#include "users.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>

namespace server {

namespace {

constexpr std::array<std::uint32_t, 64> kRound = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

void compress(std::array<std::uint32_t, 8>& h, const unsigned char* block) {
    std::uint32_t w[64];
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    // Each later schedule word mixes four earlier ones, so w[16] depends on w[0], w[1], w[9] and
    // w[14]; every sum wraps modulo 2^32 because the words are uint32.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4], f = h[5], g = h[6], k = h[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t t1 = k + (rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[std::size_t(i)] + w[i];
        const std::uint32_t t2 = (rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
        k = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // Adding the round result into h, rather than replacing it, carries the state from one block
    // into the next.
    h[0] += a, h[1] += b, h[2] += c, h[3] += d, h[4] += e, h[5] += f, h[6] += g, h[7] += k;
}

std::string trim(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return std::string(s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1));
}

}  // namespace

std::string sha256Hex(std::string_view bytes) {
    std::array<std::uint32_t, 8> h = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                      0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
    std::string data(bytes);
    const std::uint64_t bits = std::uint64_t(bytes.size()) * 8;
    // Padding is a 0x80 byte, then zeros up to 56 modulo 64, then the bit count as eight
    // big-endian bytes. A 3-byte input becomes one block with bits 24, while a 56-byte input
    // passes 56 after the 0x80, so it pads to 120 and hashes two blocks.
    data.push_back(char(0x80));
    while (data.size() % 64 != 56) data.push_back('\0');
    for (int i = 7; i >= 0; --i) data.push_back(char((bits >> (8 * i)) & 0xff));
    for (std::size_t off = 0; off < data.size(); off += 64)
        compress(h, reinterpret_cast<const unsigned char*>(data.data() + off));
    // Each of the eight state words gives eight hex digits, highest nibble first, so the result is
    // 64 characters.
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (std::uint32_t v : h)
        for (int i = 28; i >= 0; i -= 4) out.push_back(digits[(v >> i) & 0xf]);
    return out;
}

std::string hashPassword(std::string_view password, std::string salt) {
    // Without a salt, 16 hex digits are drawn, each from the low four bits of one random_device
    // value. A given salt is used unchanged, but verifyPassword splits at the first ':' after the
    // prefix, so a salt holding ':' would not verify.
    if (salt.empty()) {
        std::random_device rd;
        static const char* digits = "0123456789abcdef";
        for (int i = 0; i < 16; ++i) salt.push_back(digits[rd() & 0xf]);
    }
    return "sha256:" + salt + ":" + sha256Hex(salt + std::string(password));
}

bool verifyPassword(std::string_view stored, std::string_view password) {
    if (stored.substr(0, 7) != "sha256:") return false;
    // The salt ends at the first ':' after the 7-byte prefix, so "sha256:ab:ff" gives salt "ab"
    // and expected hex "ff".
    const auto colon = stored.find(':', 7);
    if (colon == std::string_view::npos) return false;
    const std::string salt(stored.substr(7, colon - 7));
    const std::string_view want = stored.substr(colon + 1);
    const std::string got = sha256Hex(salt + std::string(password));
    if (want.size() != got.size()) return false;
    // OR-ing every byte difference into diff keeps the loop running over all characters whatever
    // the first mismatch; only the length test returns early.
    unsigned char diff = 0;
    for (std::size_t i = 0; i < got.size(); ++i) diff |= static_cast<unsigned char>(want[i] ^ got[i]);
    return diff == 0;
}

bool UserTable::load(const std::string& path, std::string& error) {
    std::ifstream in(path);
    if (!in) {
        error = "cannot read the users file " + path;
        return false;
    }
    // The table is cleared first, so a load replaces all users; on a malformed line it keeps only
    // the users read before that line.
    users_.clear();
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string t = trim(line);
        if (t.empty() || t[0] == '#') continue;
        std::istringstream fields(t);
        User u;
        std::string extra;
        // A line needs exactly three whitespace-separated fields, the third starting with sha256:
        // and holding another ':' after it; "bob user sha256:abc" is refused.
        if (!(fields >> u.name >> u.role >> u.hash) || (fields >> extra) || u.hash.rfind("sha256:", 0) != 0 ||
            u.hash.find(':', 7) == std::string::npos) {
            error = path + " line " + std::to_string(lineNo) + ": expected NAME ROLE sha256:SALT:HEX";
            return false;
        }
        // A name listed twice keeps the entry from its last line.
        users_[u.name] = std::move(u);
    }
    if (users_.empty()) {
        error = "the users file " + path + " names no user";
        return false;
    }
    return true;
}

const User* UserTable::check(std::string_view name, std::string_view password) const {
    const auto it = users_.find(name);
    if (it == users_.end()) {
        // The dummy entry has a one-character hex, so verifyPassword hashes once and then fails at
        // the length test.
        verifyPassword("sha256:x:0", password);  // about the same time as for a known name
        return nullptr;
    }
    return verifyPassword(it->second.hash, password) ? &it->second : nullptr;
}

}  // namespace server
