// Text persistence of the world: the camera context (view and Phong parameters), then the
// registered objects, each under its registry name.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/FactoryManager.h"
#include "scene/IObject3D.h"
#include "world/World.h"

namespace velmur {

bool World::saveContext(std::ostream& os) const {
    view.save(os);
    phong.save(os);
    return !os.fail();
}

bool World::loadContext(std::istream& is) {
    // Read aside first: a truncated or garbled context must not leave half a view behind.
    Matrix4D loadedView;
    Vector4D loadedPhong;
    loadedView.load(is);
    loadedPhong.load(is);
    if (is.fail()) {
        std::cout << "[Error] World context could not be read" << std::endl;
        return false;
    }
    view = loadedView;
    phong = loadedPhong;
    viewChanged = true;
    // The loaded Phong parameters must reach the programs at the next update, like the view.
    parametersChanged = true;
    return true;
}

int World::getSizeSerializableObjects() const {
    int count = 0;
    for (const auto& [name, object] : elements)
        if (object->serializable) ++count;
    return count;
}

bool World::saveObjects(std::ostream& os) const {
    // Each record is written aside first: an object that cannot be saved is left out whole, and
    // the count matches the records that follow it.
    std::vector<std::string> records;
    bool result = true;
    for (const auto& [name, object] : elements) {
        if (!object->serializable) continue;
        std::ostringstream record;
        record << name << std::endl;
        if (object->save(record))
            records.push_back(record.str());
        else
            result = false;
    }
    os << records.size() << std::endl;
    for (const std::string& record : records) os << record;
    return result && !os.fail();
}

IObject3D* World::createSavedObject(const std::string& savedClassName) const {
    // Plain shape objects are saved too, but a world is rebuilt from clones only.
    if (savedClassName != "Clone3D" && savedClassName != "CompoundClone3D") return nullptr;
    ISerializable* created = FactoryManager::getInstance()->createObject(savedClassName);
    auto* object = dynamic_cast<IObject3D*>(created);
    if (object == nullptr) delete created;
    return object;
}

bool World::loadObjects(std::istream& is) {
    int count = 0;
    if (!(is >> count)) {
        std::cout << "[Error] World objects count could not be read" << std::endl;
        return false;
    }
    if (count < 1) return true;
    bool result = true;
    for (int entry = 0; entry < count; ++entry) {
        std::string name;
        std::string savedClassName;
        is >> name >> savedClassName;
        IObject3D* object = createSavedObject(savedClassName);
        if (object == nullptr) {
            std::cout << "[Error] Factory creation error in World !" << std::endl;
            return false;
        }
        if (object->load(is)) {
            addElement(name, object);
        } else {
            delete object;
            result = false;
        }
    }
    return result;
}

bool World::save(std::ostream& os) const {
    const bool context = saveContext(os);
    const bool objects = saveObjects(os);
    return objects ? context : false;
}

bool World::load(std::istream& is) {
    if (!loadContext(is)) return false;
    return loadObjects(is);
}

void World::linkObjects() const {
    for (const auto& [name, object] : elements)
        std::cout << object->getInstanceClassName() << std::endl;
}

}  // namespace velmur
