// A tiny update program "Ftp" for the demo and the launch tests: reads the hand-over text
// (module path, five blanks, user, "\r", password, a zero byte) from its standard input and
// "downloads" the module: copies server/<file name> beside itself over the module path when
// there is one. With ZORVIK_FTP_LOG set it also appends the hand-over to ftp-handover.txt
// beside itself (the tests read it back).
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

int main(int, char** argv) {
    std::string text((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    const std::filesystem::path self = std::filesystem::absolute(argv[0]).parent_path();
    if (std::getenv("ZORVIK_FTP_LOG")) std::ofstream(self / "ftp-handover.txt", std::ios::binary | std::ios::app) << text;
    const std::size_t blanks = text.find("     ");
    if (blanks == std::string::npos) return 1;
    const std::filesystem::path module = text.substr(0, blanks);
    const std::filesystem::path fresh = self / "server" / module.filename();
    std::error_code error;
    if (std::filesystem::exists(fresh)) {
        // Written beside the old file and renamed over it, so a loaded old copy stays intact.
        const std::filesystem::path temporary = module.string() + ".new";
        std::filesystem::copy_file(fresh, temporary, std::filesystem::copy_options::overwrite_existing, error);
        if (!error) std::filesystem::rename(temporary, module, error);
    }
    return error ? 2 : 0;
}
