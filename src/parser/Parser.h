#pragma once

#include <string>

#include "core/Object.h"

namespace velmur {

class Module;

// Parses a tag-language document into a Module it owns until detachModule() hands it over.
class Parser : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Parser() = default;
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser() override;

    // True when the whole document parsed; on failure the tree built so far stays in the module.
    [[nodiscard]] bool parse(const std::string& source);
    Module* getModule() const { return module; }
    // The caller owns the returned tree.
    [[nodiscard]] Module* detachModule();
    void releaseModule();
    void dump() const override;

private:
    Module* module = nullptr;
};

}  // namespace velmur
