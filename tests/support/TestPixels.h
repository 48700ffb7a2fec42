#pragma once
// Opaque ARGB pixel values the drawing tests compare against.
#include <cstdint>

inline constexpr std::uint32_t kRed = 0xffff0000, kGreen = 0xff00ff00, kBlue = 0xff0000ff, kWhite = 0xffffffff,
                               kBlack = 0xff000000;
