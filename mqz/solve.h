// The search commands of mqz, kept apart from the file commands.
#pragma once

#include "solver/search.h"

namespace mqz {

// Reads the search option at argv[i] with its value and moves i onto the
// value: --seconds, --threads, --seed, --positions, --memory and --tune, as
// solve, hint and review take them. False when argv[i] is none of them;
// otherwise `status` is 0, or the exit status after the message.
bool ParseSearchOption(int argc, char** argv, int& i, solver::SearchOptions& search, int& status);

// `mqz solve ...` and `mqz hint ...`: argv[1] is the command. Returns the
// exit status.
int RunSolver(int argc, char** argv);

}  // namespace mqz
