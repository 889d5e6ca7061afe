/*
 * Holds an element's name, its value and the child elements it owns, and serves reads through one
 * cursor over the children. Named queries go through findNext, which scans forward from the cursor
 * and leaves it just past the match, or at the end. The typed getters fetch value text that way
 * and convert it with stream extraction. deleteNextAttribute and overlay edit the child list, and
 * overlay takes over the children of another element.
 */
#include "parser/BaseParserElement.h"

#include <algorithm>
#include <iostream>
#include <map>
#include <sstream>
#include <vector>

#include "math/Vector4D.h"

namespace velmur {

const char* BaseParserElement::className = "BaseParserElement";

BaseParserElement::BaseParserElement() = default;

BaseParserElement::~BaseParserElement() { releaseAttributes(); }

void BaseParserElement::dump() const {
    std::cout << "<" << name << ">";
    if (!value.empty()) std::cout << value;
    std::cout << std::endl;
    for (const BaseParserElement* child : attributes) child->dump();
    std::cout << "</" << name << ">" << std::endl;
}

void BaseParserElement::addAttribute(BaseParserElement* child) { attributes.push_back(child); }

void BaseParserElement::releaseAttributes() {
    for (BaseParserElement* child : attributes) delete child;
    attributes.clear();
    // The cursor is reset because iterators into the cleared list are no longer valid.
    cursor = attributes.end();
}

void BaseParserElement::startAttributes() { cursor = attributes.begin(); }

BaseParserElement* BaseParserElement::getCurrentAttribute() const {
    return cursor == attributes.end() ? nullptr : *cursor;
}

BaseParserElement* BaseParserElement::getNextAttribute() {
    // Unnamed stepping wraps around. With children a and b, startAttributes puts the cursor on a.
    // Calls then return b, then null at the end, then a again.
    if (cursor == attributes.end())
        cursor = attributes.begin();
    else
        ++cursor;
    return getCurrentAttribute();
}

std::list<BaseParserElement*>::iterator BaseParserElement::findNext(const std::string& wanted) {
    while (cursor != attributes.end()) {
        // The cursor passes every child it looks at, match or not. A failed search therefore
        // leaves it at the end, and later named queries find nothing until startAttributes.
        auto candidate = cursor++;
        if ((*candidate)->name == wanted) return candidate;
    }
    return attributes.end();
}

BaseParserElement* BaseParserElement::getNextAttribute(const std::string& wanted) {
    auto found = findNext(wanted);
    return found == attributes.end() ? nullptr : *found;
}

std::string* BaseParserElement::getNextAttributeValue(const std::string& wanted) {
    BaseParserElement* child = getNextAttribute(wanted);
    return child ? &child->value : nullptr;
}

bool BaseParserElement::getNextAttributeValueString(const std::string& wanted, std::string& out) {
    const std::string* text = getNextAttributeValue(wanted);
    if (!text) return false;
    out = *text;
    return true;
}

template <typename Number>
bool BaseParserElement::readNumber(const std::string& wanted, Number& out) {
    const std::string* text = getNextAttributeValue(wanted);
    if (!text) return false;
    std::istringstream in(*text);
    in >> out;
    // Only the leading number is read and trailing text is ignored, so "12abc" gives 12; "abc"
    // fails.
    return !in.fail();
}

bool BaseParserElement::getNextAttributeValueInt(const std::string& wanted, int& out) {
    return readNumber(wanted, out);
}

bool BaseParserElement::getNextAttributeValueFloat(const std::string& wanted, float& out) {
    return readNumber(wanted, out);
}

bool BaseParserElement::getNextAttributeValueDouble(const std::string& wanted, double& out) {
    return readNumber(wanted, out);
}

bool BaseParserElement::getNextAttributeValueVector4D(const std::string& wanted, Vector4D& out) {
    const std::string* text = getNextAttributeValue(wanted);
    if (!text) return false;

    // Only the blank separates; tabs and line ends stay inside a token.
    std::vector<std::string> tokens;
    // Each pass takes one run of non-blanks and then skips the blanks after it: " 1 2  3 4 "
    // yields the tokens 1, 2, 3 and 4.
    for (size_t start = text->find_first_not_of(' '); start != std::string::npos;) {
        size_t stop = text->find(' ', start);
        tokens.push_back(text->substr(start, stop == std::string::npos ? stop : stop - start));
        start = stop == std::string::npos ? stop : text->find_first_not_of(' ', stop);
    }
    if (verbose) {
        for (const std::string& token : tokens) std::cout << "[" << token << "]";
        std::cout << std::endl;
    }

    // Extra tokens are ignored, and on failure out is left as it was.
    if (tokens.size() < 4) return false;
    float read[4];
    for (int i = 0; i < 4; ++i) {
        std::istringstream in(tokens[i]);
        in >> read[i];
        if (in.fail()) return false;
    }
    out = Vector4D(read[0], read[1], read[2], read[3]);
    return true;
}

bool BaseParserElement::deleteNextAttribute(const std::string& wanted) {
    auto found = findNext(wanted);
    if (found == attributes.end()) return false;
    delete *found;
    attributes.erase(found);  // the cursor already stands past it and stays valid
    return true;
}

void BaseParserElement::overlay(BaseParserElement& other) {
    std::map<std::string, int> seen;
    for (BaseParserElement* child : other.attributes) {
        // skip counts the children of this name already taken from other, so the n-th of a name
        // there meets the n-th here. For example, with two x in other and one x here, the first x
        // takes skip 0 and matches; the second takes skip 1, finds no counterpart and is appended.
        int skip = seen[child->name]++;
        auto counterpart =
            std::find_if(attributes.begin(), attributes.end(), [&](const BaseParserElement* mine) {
                // skip is decremented at each child of the same name, so the match falls on the
                // skip-th one.
                return mine->name == child->name && skip-- == 0;
            });
        if (counterpart == attributes.end()) {
            // The child now belongs to this element; clearing other's list below keeps it from
            // being deleted twice.
            attributes.push_back(child);
        } else if (!child->attributes.empty() && !(*counterpart)->attributes.empty()) {
            (*counterpart)->overlay(*child);
            delete child;
        } else {
            // When either side is a leaf, the incoming child replaces the old one whole, in the
            // same list position.
            delete *counterpart;
            *counterpart = child;
        }
    }
    other.attributes.clear();
    other.cursor = other.attributes.end();
    // Both cursors are left at the end, so named queries need startAttributes first.
    cursor = attributes.end();
}

}  // namespace velmur
