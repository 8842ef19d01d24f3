#include "mqz/console.h"

#include <csignal>

#ifdef _WIN32
#include <io.h>
#define MQZ_ISATTY _isatty
#else
#include <unistd.h>
#define MQZ_ISATTY isatty
#endif

namespace mqz {

namespace {

constexpr int STANDARD_ERROR = 2;

std::atomic<bool> Interrupted{false};

extern "C" void OnInterrupt(int) { Interrupted = true; }

}  // namespace

bool ErrorsGoToTerminal() { return MQZ_ISATTY(STANDARD_ERROR) != 0; }

const std::atomic<bool>* CatchInterrupt() {
  std::signal(SIGINT, OnInterrupt);
  return &Interrupted;
}

void ReleaseInterrupt() { std::signal(SIGINT, SIG_DFL); }

}  // namespace mqz
