#include "mqz/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mqz {

namespace {
constexpr unsigned char FIRST_PRINTABLE = 0x20;
constexpr unsigned char DELETE_BYTE = 0x7F;
}  // namespace

int Usage(const std::string& message) {
  std::fprintf(stderr, "mqz: %s (mqz --help shows the usage)\n", Printable(message).c_str());
  return EXIT_USAGE;
}

int Failure(const std::string& subject, const std::string& reason) {
  std::fprintf(stderr, "mqz: %s: %s\n", Printable(subject).c_str(), Printable(reason).c_str());
  return EXIT_FILE;
}

std::string Printable(const std::string& text) {
  std::string out;
  for (const char ch : text) {
    const auto byte = static_cast<unsigned char>(ch);
    if (byte >= FIRST_PRINTABLE && byte != DELETE_BYTE) {
      out += ch;
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02x", byte);
      out += code;
    }
  }
  return out;
}

int FinishOutput(int status) {
  errno = 0;
  const bool failed = std::ferror(stdout) != 0;
  if (std::fclose(stdout) != 0 || failed) {
    const char* why = errno != 0 ? std::strerror(errno) : "a write failed";
    std::fprintf(stderr, "mqz: standard output: %s\n", why);
    return EXIT_FILE;
  }
  return status;
}

}  // namespace mqz
