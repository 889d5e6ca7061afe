/*
 * Copies a stream into a string line by line, giving every line, the last one included, a single
 * line-feed end.
 */
#include "parser/TextFile.h"

namespace velmur {

void appendLines(std::istream& in, std::string& out) {
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out += line;
        out += '\n';
    }
}

}  // namespace velmur
