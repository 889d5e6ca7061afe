/*
 * Owns the Module that parse fills, creating it on first use, and always parses from the start of
 * the given text.
 */
#include "parser/Parser.h"

#include "parser/Module.h"

namespace velmur {

const char* Parser::className = "Parser";

Parser::~Parser() { releaseModule(); }

bool Parser::parse(const std::string& source) {
    // A later parse reuses the existing module, so its top-level elements are appended after those
    // already there.
    if (!module) module = new Module();
    size_t position = 0;
    bool end = false;
    return module->extract(source, position, end);
}

Module* Parser::detachModule() {
    Module* detached = module;
    module = nullptr;
    return detached;
}

void Parser::releaseModule() {
    delete module;
    module = nullptr;
}

void Parser::dump() const {
    if (module) module->dump();
}

}  // namespace velmur
