/*
 * Splits the captured text into lines with getline, which drops each newline; a trailing
 * unfinished line is kept.
 */
#include "support/CoutCapture.h"

namespace velmur::test {

std::vector<std::string> CoutCapture::lines() const {
    std::vector<std::string> result;
    std::istringstream in(buffer.str());
    for (std::string line; std::getline(in, line);) result.push_back(line);
    return result;
}

}  // namespace velmur::test
