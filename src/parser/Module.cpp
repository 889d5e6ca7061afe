/*
 * Parses a whole document as a sequence of top-level Tokens, appending each to the module until
 * one reports the end or fails.
 */
#include "parser/Module.h"

#include "parser/Token.h"

namespace velmur {

const char* Module::className = "Module";

Module::Module() { name = "__module"; }

bool Module::extract(const std::string& source, size_t& position, bool& end) {
    // An input already marked as ended is accepted with nothing read.
    if (end) return true;
    for (;;) {
        Token* token = new Token();
        const bool parsed = token->extract(source, position, end);
        // A failed token is kept, so the tree shows how far parsing got.
        addAttribute(token);
        if (!parsed) {
            end = true;
            return false;
        }
        if (end) return true;
    }
}

}  // namespace velmur
