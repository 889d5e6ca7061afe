/*
 * Keeps a model's object in four level-of-detail slots and hands them out in two ways:
 * createClones gives a handler owning new clones per level, getObjects a handler that only shows
 * the model's own objects. generateLOD fills empty upper slots by copying the level below and
 * halving its detail. Slot access is bounds-checked, and the destructor deletes every slot.
 */
#include "models/IModel3D.h"

#include <cstring>

#include "scene/Compound3D.h"
#include "scene/IHandler3D.h"
#include "scene/ShapeIndexed3D.h"

namespace velmur {

const char* IModel3D::className = "IModel3D";

IModel3D::IModel3D(ModelManager* owner) : manager(owner) {}

IModel3D::~IModel3D() { releaseElementLOD(); }

void IModel3D::dump() const {
    Object::dump();
    for (IObject3D* object : objects)
        if (object != nullptr) object->dump();
}

IObject3D* IModel3D::getObject(int lod) const {
    return lod >= 0 && lod < levelCount ? objects[lod] : nullptr;
}

void IModel3D::addObject(int lod, IObject3D* o) {
    if (lod >= 0 && lod < levelCount) objects[lod] = o;
}

IHandler3D* IModel3D::createClones() {
    auto* handler = new IHandler3D();
    for (short level = 0; level < levelCount; ++level)
        handler->setRepresentative(level, createClone(level));
    return handler;
}

IHandler3D* IModel3D::getObjects() {
    auto* handler = new IHandler3D();
    // The handler must not delete these objects: the model deletes them itself in
    // releaseElementLOD.
    handler->ownsRepresentatives = false;
    for (short level = 0; level < levelCount; ++level)
        handler->setRepresentative(level, objects[level]);
    return handler;
}

bool IModel3D::generateLOD() {
    if (objects[0] == nullptr) return false;
    // Levels are filled upward so each copy can start from the one just made; an occupied slot is
    // kept and is itself the base for the next level.
    for (int level = 1; level < levelCount; ++level) {
        if (objects[level] != nullptr) continue;
        IObject3D* previous = objects[level - 1];
        const char* kind = previous->getInstanceClassName();
        IObject3D* copy = nullptr;
        if (std::strcmp(kind, "ShapeIndexed3D") == 0)
            copy = new ShapeIndexed3D(*static_cast<ShapeIndexed3D*>(previous));
        else if (std::strcmp(kind, "Compound3D") == 0)
            copy = new Compound3D(*static_cast<Compound3D*>(previous));
        else
            return false;
        objects[level] = copy;
        // A failed reduction returns false with the copy already stored, so releaseElementLOD
        // still deletes it.
        if (!copy->reduceDetail(0.5f)) return false;
        copy->make();
    }
    return true;
}

void IModel3D::releaseElementLOD() {
    for (IObject3D*& object : objects) {
        delete object;
        object = nullptr;
    }
}

}  // namespace velmur
