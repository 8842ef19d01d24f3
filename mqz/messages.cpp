#include "mqz/messages.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace mqz {

namespace {
constexpr unsigned char FIRST_PRINTABLE = 0x20;
// DEL is a control byte; what a terminal makes of the bytes above it
// depends on its code page.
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
    if (byte >= FIRST_PRINTABLE && byte < DELETE_BYTE) {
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
  // Flushed first, so that a failed write of what was printed shows here.
  // Then a standard output that was closed from the start and took nothing
  // fails only to close, which is no failure of mqz.
  const bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  const int flushError = errno;
  const bool closeFailed = std::fclose(stdout) != 0 && errno != EBADF;
  if (failed || closeFailed) {
    const int error = failed ? flushError : errno;
    std::fprintf(stderr, "mqz: standard output: %s\n", error != 0 ? std::strerror(error) : "a write failed");
    return EXIT_FILE;
  }
  return status;
}

}  // namespace mqz
