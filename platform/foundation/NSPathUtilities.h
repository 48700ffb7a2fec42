#pragma once

#include <string>

// The application's temporary folder: the sandbox's tmp, made when missing and
// kept readable by this user only (0700), with a trailing "/".
std::string NSTemporaryDirectory();
