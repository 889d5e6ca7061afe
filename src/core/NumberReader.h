#pragma once

#include <istream>

namespace velmur {

// Reads a float exactly as `is >> value` does (the same characters taken, the same value, the
// same state bits), but without the stream's machinery for each number when the stream reads
// with its default settings: a building's save holds millions of numbers.
std::istream& readFloat(std::istream& is, float& value);

}  // namespace velmur
