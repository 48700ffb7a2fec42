#pragma once

#include <string>

// The application's temporary folder: the sandbox's tmp, made when missing and
// kept readable by this user only (0700), with a trailing "/".
std::string NSTemporaryDirectory();

// The folder of the running program, without a trailing "/" (empty when it
// cannot be read): the engines' modules and helpers are looked for beside it.
std::string NSExecutableFolder();
