#pragma once

#include <cstdint>
#include <istream>
#include <string>

namespace velmur {

// Text files written by hand (configuration, shader definitions and sources, the files they
// include) take a few kilobytes: a larger one than this is refused before it is read.
constexpr uint64_t maxTextFileBytes = uint64_t(16) << 20;

// Appends every line of `in` followed by a line feed to `out`. A carriage return before the line
// end is dropped, so files written with CR LF line ends read as on the platforms that convert
// them in text mode.
void appendLines(std::istream& in, std::string& out);

}  // namespace velmur
