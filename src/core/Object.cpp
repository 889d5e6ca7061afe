#include "core/Object.h"

#include <iostream>

namespace velmur {

const char* Object::className = "Object";
int Object::stackID = 0;

std::map<long, Object*>& Object::objects() {
    static std::map<long, Object*> registry;
    return registry;
}

std::mutex& Object::sMutex() {
    static std::mutex mutex;
    return mutex;
}

Object::Object() : ID(stackID++) { addInstance(this); }

Object::Object(const Object& other) : ID(stackID++), verbose(other.verbose) { addInstance(this); }

Object& Object::operator=(const Object& other) {
    verbose = other.verbose;
    return *this;
}

Object::~Object() { removeInstance(this); }

void Object::dump() const {
    std::cout << "Object address: " << static_cast<const void*>(this) << std::endl;
    std::cout << "Object class: ";
    if (const char* name = getInstanceClassName())
        std::cout << name;
    else
        std::cout.setstate(std::ios::failbit);
    std::cout << std::endl;
}

int Object::identify() {
    std::lock_guard<std::mutex> lock(sMutex());
    auto& registry = objects();
    auto entry = registry.find(ID);
    if (entry != registry.end() && entry->second == this) registry.erase(entry);
    ID = stackID++;
    registry.emplace(ID, this);
    return stackID;
}

void Object::addInstance(Object* object) {
    std::lock_guard<std::mutex> lock(sMutex());
    objects().emplace(object->ID, object);
}

void Object::removeInstance(Object* object) {
    std::lock_guard<std::mutex> lock(sMutex());
    objects().erase(object->ID);
}

void Object::dumpInstances() {
    for (const auto& [id, object] : objects()) {
        std::cout << "Object ID: " << id << " / instance of class: ";
        if (const char* name = object->getInstanceClassName())
            std::cout << name;
        else
            std::cout.setstate(std::ios::failbit);
        std::cout << std::endl;
    }
}

void Object::dumpSizeInstances() {
    std::cout << "Count of initialized Objects: " << objects().size() << std::endl;
}

}  // namespace velmur
