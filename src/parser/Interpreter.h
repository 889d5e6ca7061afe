#pragma once

#include <string>

#include "core/Object.h"

namespace velmur {

class Parser;

// Reads a tag-language file (or takes a text) and parses it; subclasses act on the tree in
// execute().
class Interpreter : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Interpreter() = default;
    Interpreter(const Interpreter&) = delete;
    Interpreter& operator=(const Interpreter&) = delete;
    ~Interpreter() override;

    void setFileName(std::string name) { fileName = std::move(name); }
    void setSource(std::string text) { source = std::move(text); }
    const std::string& getSource() const { return source; }
    // The parser of the last parse(), holding the tree; null before.
    Parser* getParser() const { return parser; }

    [[nodiscard]] bool parse();
    [[nodiscard]] virtual bool execute();
    void releaseParser();

protected:
    std::string fileName;
    std::string source;
    Parser* parser = nullptr;
};

}  // namespace velmur
