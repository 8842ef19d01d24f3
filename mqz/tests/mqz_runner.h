// Runs the mqz built beside the test program and keeps what it prints, for
// the tests that check the tool from the outside.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace mqz::testing {

struct MqzRun {
  int status;
  std::string output;  // standard output
  std::string errors;  // standard error
};

inline std::string MqzBinary() {
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return "";
  self[n] = '\0';
  const std::string path(self);
  return path.substr(0, path.find_last_of('/')) + "/mqz";
}

// `arguments` go to a shell, so they may redirect standard input or output.
inline MqzRun Mqz(const std::string& arguments) {
  const std::string errors = "/tmp/mqz_errors_" + std::to_string(getpid());
  const std::string command = MqzBinary() + " " + arguments + " 2>" + errors;
  MqzRun run{-1, "", ""};
  std::FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  char chunk[512];
  size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) run.output.append(chunk, got);
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::stringstream text;
  text << std::ifstream(errors, std::ios::binary).rdbuf();
  run.errors = text.str();
  std::remove(errors.c_str());
  return run;
}

}  // namespace mqz::testing
