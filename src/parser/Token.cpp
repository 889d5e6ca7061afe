/*
 * Parses one element recursively from a position in the source. It reads the opening tag, then
 * either raw text (when the next tag is a closing one) or child Tokens until a closing tag comes.
 * The closing tag must then match the name. position is left past what was consumed. end is set
 * once no further "<" follows, and from there only whitespace may remain. Each child gets its
 * parent's depth plus one, which bounds recursion at maxDepth.
 */
#include "parser/Token.h"

#include <iostream>

namespace velmur {

const char* Token::className = "Token";

namespace {

bool isWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

// The next "<" at or after `from`, or npos when there is none or it ends the source (so the
// character after it can always be read).
size_t findTagStart(const std::string& source, size_t from) {
    size_t found = source.find('<', from);
    if (found == std::string::npos || found + 1 == source.size()) return std::string::npos;
    return found;
}

}  // namespace

bool Token::extract(const std::string& source, size_t& position, bool& end) {
    // Only blanks, tabs and line feeds may come before the tag; a carriage return is rejected.
    size_t open = source.find('<', position);
    if (open == std::string::npos) return false;
    for (size_t i = position; i < open; ++i) {
        if (!isWhiteSpace(source[i])) {
            std::cout << "[ERROR] Token char not expected in starting definition: " << source[i]
                      << " at: " << i << " for string source: " << source << std::endl;
            return false;
        }
    }

    size_t close = source.find('>', open + 1);
    if (close == std::string::npos) {
        position = open;
        return false;
    }
    // The name is everything between the brackets, spaces included: "<a b>" needs the closing tag
    // "</a b>".
    name = source.substr(open + 1, close - open - 1);
    position = close + 1;
    const size_t afterOpening = position;
    std::cout << "[Information] tag being parsed: " << name << std::endl;

    size_t next = findTagStart(source, position);
    if (next == std::string::npos) return false;
    // A leaf keeps its raw text with its whitespace: "<x> 5 </x>" gets the value " 5 ".
    if (source[next + 1] == '/') {
        value = source.substr(position, next - position);
    } else {
        if (depth >= maxDepth) {
            std::cout << "[ERROR] Token nesting deeper than " << maxDepth << " levels at: " << next
                      << std::endl;
            return false;
        }
        do {
            Token* child = new Token();
            child->depth = depth + 1;
            const bool parsed = child->extract(source, position, end);
            addAttribute(child);  // kept even when it failed: the tree shows how far parsing got
            if (!parsed) {
                end = true;
                return false;
            }
            // Text after the last child and before the closing tag is skipped here.
            next = findTagStart(source, position);
            if (next == std::string::npos) return false;
        } while (source[next + 1] != '/');
    }
    position = next + 1;

    size_t closingEnd = source.find('>', position);
    if (closingEnd == std::string::npos) {
        position = afterOpening;
        return false;
    }
    // position stands on the "/", so the name starts one character after it.
    const std::string closingName = source.substr(position + 1, closingEnd - position - 1);
    position = closingEnd + 1;
    if (closingName != name) {
        std::cout << "[ERROR] end name is wrong: " << closingName << std::endl;
        return false;
    }

    // Another tag follows, so the caller reads on.
    if (source.find('<', position) != std::string::npos) {
        end = false;
        return true;
    }
    end = true;
    // Trailing whitespace after the last element is allowed; anything else fails.
    for (size_t i = position; i < source.size(); ++i) {
        if (!isWhiteSpace(source[i])) {
            std::cout << "[ERROR] Token char not expected in ending : " << source[i] << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace velmur
