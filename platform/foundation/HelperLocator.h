#pragma once

#include <string>
#include <vector>

// Where a helper program or an engine's module is looked for, in order: the
// path in the environment variable `variable` (when set), `name` beside the
// running program, then `built` (where the build put it, when known).
std::vector<std::string> HelperCandidates(const char* variable, const std::string& name, const std::string& built);

// The first of `candidates` that can be run; empty when none can, with
// *error (when given) set: "PROGRAM NAME was not found (looked at ...)".
// `program` names the kind ("the media engine").
std::string FindHelperProgram(const std::vector<std::string>& candidates, const std::string& program = "",
                              const std::string& name = "", std::string* error = nullptr);

// The first of `candidates` that is there; a bare file name (no '/') is
// left to the library search path, so it is taken as it is. Empty, with
// *error set ("MODULE NAME was not found (looked at ...)"), when none is.
std::string FindHelperModule(const std::vector<std::string>& candidates, const std::string& module,
                             const std::string& name, std::string* error);

// Loads the module at `path` (dlopen, its symbols local) and gives its entry
// point `symbol`; nullptr, with *error set, when it does not load ("MODULE
// PATH could not be loaded (NEEDS): why") or it lacks the entry point.
void* OpenHelperModule(const std::string& path, const std::string& module, const std::string& needs,
                       const char* symbol, std::string* error);

// Loads the first of `candidates` that is there (dlopen, its symbols local)
// and gives its entry point `symbol`; nullptr, with *error set, when none is
// there ("MODULE NAME was not found (looked at ...)"), it does not load
// ("MODULE PATH could not be loaded (NEEDS): why") or it lacks the entry
// point. `module` names the kind ("the window module"), `needs` what it loads.
void* LoadHelperModule(const std::vector<std::string>& candidates, const std::string& module, const std::string& name,
                       const std::string& needs, const char* symbol, std::string* error);
