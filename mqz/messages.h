// How mqz tells the user what went wrong: one line on standard error and an
// exit status that scripts can test.
#pragma once

#include <string>

namespace mqz {

constexpr int EXIT_FILE = 1;   // a file, or the output, could not be used
constexpr int EXIT_USAGE = 2;  // the command line itself is wrong

// "mqz: MESSAGE (mqz --help shows the usage)"; returns EXIT_USAGE.
int Usage(const std::string& message);

// "mqz: SUBJECT: REASON"; returns EXIT_FILE.
int Failure(const std::string& subject, const std::string& reason);

// The text with every byte that is no printable ASCII written as its code
// (\x00, \x1b, \x7f, \xe9), so a hostile file can neither cut a message
// short nor steer the terminal.
std::string Printable(const std::string& text);

// Closes standard output; a write that failed on the way (a full disk, a
// closed pipe) is a failure, not a success; an output closed before mqz
// started, with nothing printed to it, is none. Returns `status` or
// EXIT_FILE.
int FinishOutput(int status);

}  // namespace mqz
