// What the long searches of mqz ask of the console: whether their progress
// line goes to a terminal, and Ctrl+C, which stops them with what they have.
#pragma once

#include <atomic>

namespace mqz {

bool ErrorsGoToTerminal();

// From this call until ReleaseInterrupt, Ctrl+C sets the flag returned
// instead of ending the program.
const std::atomic<bool>* CatchInterrupt();
void ReleaseInterrupt();

}  // namespace mqz
