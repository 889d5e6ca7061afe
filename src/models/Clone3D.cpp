/*
 * Implements a clone of a mesh object. It shares its mother's structure, takes her shader program
 * and texture only where its own are unset, and takes her local limits before computing world
 * limits. setModel chooses the mother by the class name of the model's object at modelIndex.
 * Picking maps the ray into the mother's space through the inverse of the clone's matrix, tests
 * her shape, and maps the hit triangle back.
 */
#include "models/Clone3D.h"

#include <cstring>
#include <iostream>

#include "geometry/Shape.h"
#include "geometry/Triangle.h"
#include "models/IModel3D.h"
#include "scene/Shape3D.h"

namespace velmur {

const char* Clone3D::className = "Clone3D";

// Registered during static initialisation; the table in ClassFactories keeps this unit linked.
IFactory Clone3D::factory(Clone3D::className, &Clone3D::create, &Clone3D::createCopy);

ISerializable* Clone3D::create() { return new Clone3D(); }

ISerializable* Clone3D::createCopy(const ISerializable& source) {
    auto* clone = dynamic_cast<const Clone3D*>(&source);
    // nullptr when source is not a Clone3D.
    return clone != nullptr ? new Clone3D(*clone) : nullptr;
}

// A clone never owns a structure: it draws its mother's, or nothing.
Clone3D::Clone3D() {
    releaseStructure();
    updateLimits();
}

Clone3D::Clone3D(const Clone3D& other) : IClone3D(other) {
    releaseStructure();
    setMother(other.mother);
    // Set after setMother, which clears motherName whenever the mother is not null.
    motherName = other.motherName;
}

// The shared structure belongs to the mother; Object3D must not delete it.
Clone3D::~Clone3D() { structure = nullptr; }

void Clone3D::setMother(Shape3D* m) {
    mother = m;
    // Cleared first, so a null mother leaves the clone with nothing to draw.
    structure = nullptr;
    if (m != nullptr) {
        if (shaderProgram == nullptr) shaderProgram = m->shaderProgram;
        if (texture == nullptr) texture = m->texture;
        motherName.clear();
        structure = m->structure;
        simpleSide = m->simpleSide;
    }
    // Also run for a null mother: the local limits then stay as they were, and only the world
    // limits are recomputed.
    updateLimits();
}

void Clone3D::setModel(IModel3D* md) {
    IClone3D::setModel(md);
    if (md == nullptr) return;
    IObject3D* object = md->getObject(modelIndex);
    if (object == nullptr) return;
    const char* kind = object->getInstanceClassName();
    // Any other class name leaves the current mother in place.
    if (std::strcmp(kind, "Shape3D") == 0 || std::strcmp(kind, "ShapeIndexed3D") == 0)
        setMother(static_cast<Shape3D*>(object));
}

bool Clone3D::linkModel(const std::string& name) { return IClone3D::linkModel(name); }

// The name of a set mother takes precedence over the stored motherName.
std::string Clone3D::getMotherName() const { return mother != nullptr ? mother->name : motherName; }

void Clone3D::updateLimits() {
    if (mother != nullptr) {
        limitMin = mother->limitMin;
        limitMax = mother->limitMax;
    }
    computeWorldLimits();
}

bool Clone3D::getIntersectingLine(const Vector4D& origin, const Vector4D& direction,
                                  Triangle& out) {
    if (mother == nullptr || mother->shape == nullptr) return false;
    Matrix4D inverse;
    // A singular matrix, for example one with a zero scale, cannot map the ray back, so picking
    // fails.
    if (!getMatrixObject().invert(inverse)) {
        std::cout << "[Error] clone3D Matrix not invertible ?" << std::endl;
        return false;
    }
    // Both vectors go through the full matrix, so a direction with w = 0 ignores the translation
    // and an origin with w = 1 does not.
    if (!mother->shape->getIntersectingLine(inverse * origin, inverse * direction, out))
        return false;
    out.transform(getMatrixObject());
    return true;
}

}  // namespace velmur
