/*
 * Loads a definition text and parses it with a new Parser, which it keeps until the next parse or
 * its own destruction. A set file name takes precedence over a source given directly: the source
 * is cleared first and refilled only if the file opens. A missing or refused file therefore makes
 * parse return false instead of reusing old text.
 */
#include "parser/Interpreter.h"

#include <iostream>

#include "core/InputFile.h"
#include "parser/Parser.h"
#include "parser/TextFile.h"

namespace velmur {

const char* Interpreter::className = "Interpreter";

Interpreter::~Interpreter() { releaseParser(); }

bool Interpreter::parse() {
    releaseParser();
    if (!fileName.empty()) {
        source.clear();
        InputFile file;
        std::string error;
        if (file.open(fileName, maxTextFileBytes, "definition file", error))
            appendLines(file.stream(), source);
        else if (file.refused())
            std::cout << "[ERROR] " << error << std::endl;
    }
    // No parser is created for empty text, so getParser stays null.
    if (source.empty()) return false;
    parser = new Parser();
    return parser->parse(source);
}

bool Interpreter::execute() { return parse(); }

void Interpreter::releaseParser() {
    delete parser;
    parser = nullptr;
}

}  // namespace velmur
