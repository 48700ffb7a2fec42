#pragma once

#include <string>
#include <vector>

// Where a helper program or an engine's module is looked for, in order: the
// path in the environment variable `variable` (when set), `name` beside the
// running program, then `built` (where the build put it, when known).
std::vector<std::string> HelperCandidates(const char* variable, const std::string& name, const std::string& built);

// The first of `candidates` that can be run; empty, with the paths looked at
// in *tried (", " between them), when none can.
std::string FindHelperProgram(const std::vector<std::string>& candidates, std::string* tried = nullptr);

// Opens the first of `candidates` that loads (dlopen, its symbols local);
// nullptr, with *error holding each candidate's failure, when none does.
void* OpenHelperModule(const std::vector<std::string>& candidates, std::string* error);
