#pragma once

#include "parser/BaseParserElement.h"

namespace velmur {

// Root of a parsed document; its children are the top-level elements.
class Module : public BaseParserElement {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Module();

    [[nodiscard]] bool extract(const std::string& source, size_t& position, bool& end) override;
};

}  // namespace velmur
