#pragma once

#include <istream>
#include <string>

namespace velmur {

// Appends every line of `in` followed by a line feed to `out`. A carriage return before the line
// end is dropped, so files written with CR LF line ends read as on the platforms that convert
// them in text mode.
void appendLines(std::istream& in, std::string& out);

}  // namespace velmur
