// Files that mqz writes whole, such as a review's page: built in memory,
// written beside their place under a name of their own and moved over it in
// one step, so that no reader ever finds one in part.
#pragma once

#include <string>

namespace mqz {

// False with the reason when nothing can be created in the folder of `path`;
// tried before a long piece of work whose result would have nowhere to go.
bool CanCreateBeside(const char* path, std::string& reason);

// Replaces `path` by `bytes`; false with the reason, leaving no part of
// them behind.
bool WriteOutputFile(const char* path, const std::string& bytes, std::string& reason);

}  // namespace mqz
