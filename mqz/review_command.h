// `mqz review`: a played game reviewed with the search.
#pragma once

namespace mqz {

// `mqz review GAME [options]`: argv[1] is the command. Returns the exit status.
int RunReview(int argc, char** argv);

}  // namespace mqz
