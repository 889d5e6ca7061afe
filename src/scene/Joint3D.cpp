/*
 * Places one owned component inside a compound: the joint's matrix is the component's placement
 * relative to the compound, and update writes parent × that matrix into the component. Drawing,
 * making, detail reduction, lowest point and element lists are forwarded to the component, each
 * doing nothing or returning false when there is none. Copies duplicate the component through the
 * factory or a class-name fallback.
 */
#include "scene/Joint3D.h"

#include <cstring>
#include <iostream>

#include "core/FactoryManager.h"
#include "scene/Compound3D.h"

namespace velmur {

const char* Joint3D::className = "Joint3D";

Joint3D::Joint3D(IObject3D* component) : component(component) {}

Joint3D::Joint3D(const Joint3D& other)
    : IObject3D(other),
      component(other.component != nullptr ? copyComponent(*other.component) : nullptr) {}

Joint3D::~Joint3D() { delete component; }

IObject3D* Joint3D::copyComponent(const IObject3D& source) {
    // Registered classes copy through the factory, which knows their exact type.
    if (ISerializable* copy = FactoryManager::getInstance()->createObject(source)) {
        // A factory result that is not a scene object is deleted rather than returned.
        if (auto* object = dynamic_cast<IObject3D*>(copy)) return object;
        delete copy;
    }
    // Otherwise the exact class name decides; any other class gives null.
    const char* name = source.getInstanceClassName();
    if (std::strcmp(name, Compound3D::getClassName()) == 0)
        return new Compound3D(static_cast<const Compound3D&>(source));
    if (std::strcmp(name, IObject3D::getClassName()) == 0) return new IObject3D(source);
    std::cout << "[Warning] component of class " << name << " not copied in Joint3D" << std::endl;
    return nullptr;
}

void Joint3D::setComponent(IObject3D* c) {
    // Storing the current component again must not delete it.
    if (c == component) return;
    delete component;
    component = c;
}

void Joint3D::update(const Matrix4D& parent) {
    if (component == nullptr) return;
    const Matrix4D placement = parent * getMatrixObject();
    // Written in place when the component has a matrix, so a linked matrix is written through.
    if (Matrix4D* target = component->getMatrixObjectChange())
        *target = placement;
    else
        component->setMatriceObjectOwned(new Matrix4D(placement));
    // Declared, so the component's own dependants (a nested compound's joints) follow.
    component->changeMatrixObject();
}

void Joint3D::transform(const Matrix4D& m) {
    if (component != nullptr) component->transform(getMatrixObject() * m);
}

void Joint3D::updateLimits() {
    if (component == nullptr) return;
    component->updateLimits();
    carryLimits();
}

void Joint3D::carryLimits() {
    if (component == nullptr) return;
    // Example: component limits (0,0,0)-(1,1,1) under a joint translated by (0, 2, 0) become
    // (0,2,0)-(1,3,1).
    limitMin = getMatrixObject() * component->limitMin;
    limitMax = getMatrixObject() * component->limitMax;
}

void Joint3D::draw() {
    if (visible && component != nullptr) component->draw();
}

bool Joint3D::make() { return component != nullptr && component->make(); }

bool Joint3D::reduceDetail(float factor) {
    return component != nullptr && component->reduceDetail(factor);
}

bool Joint3D::getMinPointY(Vector4D& out) const {
    return component != nullptr && component->getMinPointY(out);
}

void Joint3D::supplyElements(std::list<IObject3D*>& elements, int mask) {
    if (component != nullptr) component->supplyElements(elements, mask);
}

void Joint3D::dump() const {
    IObject3D::dump();
    if (component != nullptr) component->dump();
}

}  // namespace velmur
