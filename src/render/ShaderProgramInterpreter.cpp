/*
 * Runs a parsed shader definition against a ShaderProgram. After the base Interpreter has
 * processed the source, each top-level vertex or fragment attribute gives a file path relative to
 * the configured directory; that file is read into the matching shader and then preprocessed. The
 * first missing file attribute, unreadable file or failed preprocessing stops the run with false.
 */
#include "render/ShaderProgramInterpreter.h"

#include <iostream>

#include "parser/BaseParserElement.h"
#include "parser/Module.h"
#include "parser/Parser.h"
#include "parser/Preprocessor.h"
#include "render/Shader.h"
#include "render/ShaderProgram.h"

namespace velmur {

const char* ShaderProgramInterpreter::className = "ShaderProgramInterpreter";

ShaderProgramInterpreter::~ShaderProgramInterpreter() = default;

bool ShaderProgramInterpreter::execute() {
    // Nothing is loaded if the base interpreter fails on the source.
    if (!Interpreter::execute()) return false;
    return manageAttributes(parser->getModule()->getAttributes());
}

bool ShaderProgramInterpreter::manageAttributes(const std::list<BaseParserElement*>& elements) {
    for (BaseParserElement* element : elements) {
        Shader* shader = nullptr;
        if (element->name == "fragment") {
            std::cout << "[Information] fragment is being processed" << std::endl;
            shader = program->getFragment();
        } else if (element->name == "vertex") {
            std::cout << "[Information] vertex is being processed" << std::endl;
            shader = program->getVertex();
        } else {
            // Other element names are ignored, not treated as errors.
            continue;
        }
        element->startAttributes();
        const std::string* file = element->getNextAttributeValue("file");
        if (file == nullptr) return false;
        // Joined with "/": path "shaders" and file "sky.vs" give "shaders/sky.vs".
        if (!loadShader(shader, path + "/" + *file)) return false;
    }
    return true;
}

bool ShaderProgramInterpreter::loadShader(Shader* shader, const std::string& fileName) {
    shader->setFileName(fileName);
    std::cout << "[Information] file name: " << fileName << std::endl;
    // read() appends, so the shader must start with an empty source.
    if (!shader->read()) return false;
    Preprocessor preprocessor;
    preprocessor.directory = path;
    preprocessor.setSource(shader->getSource());
    // The preprocessing result alone decides the return; the trace below is printed either way.
    const bool processed = preprocessor.process(shader->getSource());
    if (trace) {
        std::cout << "[Information] source after processing: " << shader->getSource() << std::endl;
        std::cout << "[Information] end of source  " << std::endl;
    }
    return processed;
}

}  // namespace velmur
