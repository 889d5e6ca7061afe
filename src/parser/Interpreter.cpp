#include "parser/Interpreter.h"

#include <fstream>

#include "parser/Parser.h"
#include "parser/TextFile.h"

namespace velmur {

const char* Interpreter::className = "Interpreter";

Interpreter::~Interpreter() { releaseParser(); }

bool Interpreter::parse() {
    releaseParser();
    if (!fileName.empty()) {
        source.clear();
        std::ifstream file(fileName);
        appendLines(file, source);
    }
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
