// Who may join the application: the users file named by --users, one user a line:
//
//   NAME  ROLE  sha256:SALT:HEX
//
// ROLE is "admin" (may also run DDL through the SQL services) or any other word (an ordinary
// user); HEX is the SHA-256 of SALT followed by the password, in lower-case hexadecimal.
// Blank lines and lines starting with '#' are ignored.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace server {

struct User {
    std::string name;
    std::string role;
    std::string hash;  // sha256:SALT:HEX
    bool admin() const { return role == "admin"; }
};

class UserTable {
public:
    // Reads the file; false with error filled when it cannot be read or a line is malformed.
    bool load(const std::string& path, std::string& error);
    // The user when name and password match, nullptr otherwise.
    const User* check(std::string_view name, std::string_view password) const;
    std::size_t size() const { return users_.size(); }

private:
    std::map<std::string, User, std::less<>> users_;
};

// SHA-256 of bytes, lower-case hexadecimal.
std::string sha256Hex(std::string_view bytes);
// "sha256:SALT:HEX" for a password; a random salt when none is given.
std::string hashPassword(std::string_view password, std::string salt = {});
// True when the password matches a "sha256:SALT:HEX" entry (compared in constant time).
bool verifyPassword(std::string_view stored, std::string_view password);

}  // namespace server
