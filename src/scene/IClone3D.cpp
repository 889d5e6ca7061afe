#include "scene/IClone3D.h"

#include <iostream>
#include <limits>

#include "models/IModel3D.h"
#include "models/ModelManager.h"

namespace velmur {

const char* IClone3D::className = "IClone3D";

bool IClone3D::save(std::ostream& os) const {
    if (!Object3D::save(os)) return false;
    os << (model != nullptr ? model->name : std::string()) << std::endl;
    return !os.fail();
}

bool IClone3D::load(std::istream& is) {
    const bool result = Object3D::load(is);
    // The model line may be empty (no model): read it as a line so that an empty one does not
    // swallow the first word of whatever follows.
    is.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    std::string line;
    std::getline(is, line);
    const size_t first = line.find_first_not_of(" \t\r");
    const std::string name = first == std::string::npos
                                 ? std::string()
                                 : line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    if (!name.empty()) linkModel(name);
    return result;
}

bool IClone3D::linkModel(const std::string& name) {
    IModel3D* md = ModelManager::getInstance()->getModel(name);
    setModel(md);
    return md != nullptr;
}

}  // namespace velmur
