// The pass phrase under which every enciphered file of the program is keyed.
// It is a setting; this is its default, under which existing data opens.
#pragma once

#include <string_view>

namespace almanor::data {

inline constexpr std::string_view kDefaultPassPhrase = "quentorbaskemilund";

}  // namespace almanor::data
