#include "models/IClone3D.h"

#include <iostream>
#include <string>

#include "models/IModel3D.h"
#include "models/ModelManager.h"

namespace velmur {

const char* IClone3D::className = "IClone3D";

bool IClone3D::save(std::ostream& os) const {
    if (!Object3D::save(os)) return false;
    os << (model != nullptr ? model->name : std::string()) << std::endl;
    return !os.fail();
}

namespace {

// Skips blanks up to the end of the current line; true when a word follows on it.
bool wordOnThisLine(std::istream& is) {
    for (int c = is.peek(); c == ' ' || c == '\t' || c == '\r'; c = is.peek()) is.get();
    return is.peek() != '\n' && is.peek() != std::char_traits<char>::eof();
}

// The model name field: a word, on the program's line or on the next one. An empty next line is
// an empty field (no model), read without consuming the first word of whatever follows.
std::string readModelName(std::istream& is) {
    std::string name;
    if (!wordOnThisLine(is)) {
        is.get();
        if (!wordOnThisLine(is)) return name;
    }
    is >> name;
    return name;
}

}  // namespace

bool IClone3D::load(std::istream& is) {
    const bool result = Object3D::load(is);
    if (!result) return false;
    const std::string name = readModelName(is);
    // A clone of a model this run does not have stays without one; the load goes on.
    if (!name.empty() && !linkModel(name))
        std::cout << "[Warning] model of clone not found: " << name << std::endl;
    return result;
}

bool IClone3D::linkModel(const std::string& name) {
    IModel3D* md = ModelManager::getInstance()->getModel(name);
    setModel(md);
    return md != nullptr;
}

}  // namespace velmur
