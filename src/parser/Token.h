#pragma once

#include "parser/BaseParserElement.h"

namespace velmur {

// One element of a document: its opening tag, a raw value or child elements, its closing tag.
class Token : public BaseParserElement {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    [[nodiscard]] bool extract(const std::string& source, size_t& position, bool& end) override;
};

}  // namespace velmur
