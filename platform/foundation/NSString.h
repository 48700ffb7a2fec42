#pragma once

#include <cstddef>
#include <string>

// The length of a UTF-8 text as the platform's strings count it: UTF-16 code
// units. A character outside the Basic Multilingual Plane (an emoji) counts
// 2, every other character 1. A byte that begins no valid sequence counts 1
// (it reads as one replacement character).
std::size_t NSStringUTF16Length(const std::string& text);
