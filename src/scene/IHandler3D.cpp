/*
 * Selects, by level of detail, one of four stored objects and passes drawing, made state and the
 * handler's matrix on to it. The table may hold one object at several levels; when
 * ownsRepresentatives is set, an object is deleted only once no level holds it. Setting a
 * representative goes through adaptCurrent and then setLOD, which pushes the matrix only when the
 * selected object changes.
 */
#include "scene/IHandler3D.h"

#include <iostream>

namespace velmur {

const char* IHandler3D::className = "IHandler3D";

IHandler3D::~IHandler3D() {
    if (ownsRepresentatives) releaseRepresentatives();
}

bool IHandler3D::checkLevel(short level) {
    if (level < 0) {
        std::cout << "[ERROR] representative lod of IHandler3D under range" << std::endl;
        return false;
    }
    if (level >= levelCount) {
        std::cout << "[ERROR] representative lod of IHandler3D over range" << std::endl;
        return false;
    }
    return true;
}

bool IHandler3D::holds(const IObject3D* o) const {
    for (const IObject3D* held : representatives)
        if (held == o) return true;
    return false;
}

void IHandler3D::setRepresentative(short level, IObject3D* o) {
    if (!checkLevel(level)) return;
    IObject3D* replaced = representatives[level];
    representatives[level] = o;
    // Re-selecting before the delete below keeps current from pointing at the replaced object once
    // it is freed.
    adaptCurrent();
    // Nothing else would ever delete it.
    if (ownsRepresentatives && replaced != nullptr && replaced != o && !holds(replaced))
        delete replaced;
}

IObject3D* IHandler3D::getRepresentative(short level) const {
    if (level < 0 || level >= levelCount) return nullptr;
    return representatives[level];
}

void IHandler3D::setLOD(short level) {
    // An index outside the table would read past it.
    if (!checkLevel(level)) return;
    lod = level;
    // Only a change of object pushes the matrix, so setting the same level again does nothing
    // more.
    if (representatives[lod] != current) {
        current = representatives[lod];
        changeMatrixObject();
    }
}

void IHandler3D::adaptCurrent() { setLOD(lod); }

void IHandler3D::removeRepresentative(IObject3D* o) {
    for (IObject3D*& held : representatives)
        if (held == o) held = nullptr;
    // The handler must not go on drawing an object it no longer holds.
    if (current == o) adaptCurrent();
}

void IHandler3D::initRepresentatives() {
    for (IObject3D*& held : representatives) held = nullptr;
    current = nullptr;
}

void IHandler3D::releaseRepresentatives() {
    for (short level = 0; level < levelCount; ++level) {
        IObject3D* doomed = representatives[level];
        // Levels cleared by an earlier delete are skipped: with A at levels 0 and 1, level 0
        // clears both slots and deletes A once.
        if (doomed == nullptr) continue;
        for (IObject3D*& held : representatives)
            if (held == doomed) held = nullptr;
        delete doomed;
    }
    current = nullptr;
}

void IHandler3D::changeMatrixObject() {
    if (current != nullptr) {
        // A matrix the representative already has is overwritten in place, so a linked matrix is
        // written through; a representative with none gets an owned copy.
        if (Matrix4D* target = current->getMatrixObjectChange())
            *target = getMatrixObject();
        else
            current->setMatriceObjectOwned(new Matrix4D(getMatrixObject()));
        current->changeMatrixObject();
    }
    IObject3D::changeMatrixObject();
}

bool IHandler3D::make() {
    made = false;
    return false;
}

bool IHandler3D::isMade() const { return current != nullptr ? current->isMade() : made; }

void IHandler3D::draw() {
    if (visible && current != nullptr) current->draw();
}

}  // namespace velmur
