// Parses any text as a tag-language document, then runs the queries over the tree that the
// parse left, whether it succeeded or not.
#include "parser/Parser.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "NullOutput.h"
#include "gui/GUIManager.h"
#include "math/Vector4D.h"
#include "parser/Module.h"

namespace {

using velmur::BaseParserElement;

// Tries every typed getter on each attribute, recurses into every child, then deletes children by
// name. The flip flag is shared across the whole tree, so which names get deleted depends on the
// parity of the input size and on every name met before.
void query(BaseParserElement& element, bool& flip) {
    std::vector<std::string> names;
    // Names are copied as strings so the deletion loop below does not read them from the attribute
    // list it is changing.
    for (const BaseParserElement* child : element.getAttributes()) names.push_back(child->name);

    for (const std::string& name : names) {
        // The cursor restarts for each name, so every getter searches from the same position.
        element.startAttributes();
        int i = 0;
        float f = 0;
        double d = 0;
        std::string text;
        velmur::Vector4D v;
        (void)element.getNextAttributeValueInt(name, i);
        (void)element.getNextAttributeValueFloat(name, f);
        (void)element.getNextAttributeValueDouble(name, d);
        (void)element.getNextAttributeValueString(name, text);
        // Verbose follows flip, so the Vector4D read runs with and without diagnostics depending
        // on the input.
        element.verbose = flip;
        (void)element.getNextAttributeValueVector4D(name, v);
        element.getCurrentAttribute();
        element.getNextAttribute();
    }
    element.startAttributes();
    while (BaseParserElement* child = element.getCurrentAttribute()) {
        query(*child, flip);
        element.getNextAttribute();
    }
    // Delete every other child by name, checking the cursor after each removal.
    element.startAttributes();
    for (const std::string& name : names) {
        flip = !flip;
        if (flip) (void)element.deleteNextAttribute(name);
        element.getCurrentAttribute();
    }
    element.getNextAttribute();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmur::fuzz::NullOutput quiet;
    velmur::Parser parser;
    const std::string source(reinterpret_cast<const char*>(data), size);
    (void)parser.parse(source);
    velmur::Module* module = parser.getModule();
    // The module is dumped and applied to the GUI even after a failed parse, with whatever tree
    // the parse left.
    module->dump();
    velmur::GUIManager::GetInstance()->applyConfig(module);
    velmur::GUIManager::endService();
    // The size parity sets the starting flip, so inputs reach both halves of the alternating
    // deletion pattern.
    bool flip = size % 2 == 0;
    query(*module, flip);
    module->dump();
    return 0;
}
