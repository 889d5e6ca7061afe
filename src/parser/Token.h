#pragma once

#include "parser/BaseParserElement.h"

namespace velmur {

// One element of a document: its opening tag, a raw value or child elements, its closing tag.
class Token : public BaseParserElement {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Elements nest at most this deep: each level is a call frame of extract(), and a hostile
    // file must fail to parse rather than exhaust the stack.
    static constexpr int maxDepth = 1000;

    [[nodiscard]] bool extract(const std::string& source, size_t& position, bool& end) override;

private:
    // 1 for a top-level element.
    int depth = 1;
};

}  // namespace velmur
