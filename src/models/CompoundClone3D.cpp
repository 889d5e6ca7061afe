/*
 * Implements a clone of a compound object. It holds a CompoundShallow3D built from the compound
 * and forwards drawing, picking and element gathering to it. Each change of the clone's matrix
 * hands the shallow copy a fresh heap copy of that matrix, so the parts stand where the clone
 * stands. Limits are taken from the shallow copy. setModel rebuilds the shallow copy only when the
 * model's object at modelIndex is named Compound3D.
 */
#include "models/CompoundClone3D.h"

#include <cstring>

#include "models/CompoundShallow3D.h"
#include "models/IModel3D.h"

namespace velmur {

const char* CompoundClone3D::className = "CompoundClone3D";

IFactory CompoundClone3D::factory(CompoundClone3D::className, &CompoundClone3D::create,
                                  &CompoundClone3D::createCopy);

ISerializable* CompoundClone3D::create() { return new CompoundClone3D(); }

ISerializable* CompoundClone3D::createCopy(const ISerializable& source) {
    auto* clone = dynamic_cast<const CompoundClone3D*>(&source);
    // nullptr when source is not a CompoundClone3D.
    return clone != nullptr ? new CompoundClone3D(*clone) : nullptr;
}

CompoundClone3D::CompoundClone3D(Compound3D& c) { cloneShallow(c); }

CompoundClone3D::CompoundClone3D(const CompoundClone3D& other) : IClone3D(other) {
    // Cleared first, so that setModel sets the model again from other's and builds this clone's
    // own shallow copy when the object at modelIndex is a Compound3D.
    model = nullptr;
    setModel(other.model);
}

CompoundClone3D::~CompoundClone3D() { delete shallow; }

void CompoundClone3D::cloneShallow(Compound3D& c) {
    // The clone owns its shallow copy: the old one is deleted when it is replaced, and the last
    // one in the destructor.
    delete shallow;
    shallow = new CompoundShallow3D(c);
    // The parts stand where the clone stands.
    changeMatrixObject();
    updateLimits();
}

bool CompoundClone3D::load(std::istream& is) {
    const bool result = IClone3D::load(is);
    // Re-run after loading, so the shallow copy receives the clone's matrix as it stands after the
    // load.
    changeMatrixObject();
    return result;
}

void CompoundClone3D::draw() {
    // A hidden clone, or one with no compound, draws nothing.
    if (shallow != nullptr && visible) shallow->draw();
}

bool CompoundClone3D::getIntersectingLine(const Vector4D& origin, const Vector4D& direction,
                                          Triangle& out) {
    // With no shallow copy the result is false; otherwise the ray is passed on unchanged.
    return shallow != nullptr && shallow->getIntersectingLine(origin, direction, out);
}

void CompoundClone3D::supplyElements(std::list<IObject3D*>& elements, int mask) {
    if (shallow != nullptr) shallow->supplyElements(elements, mask);
}

void CompoundClone3D::changeMatrixObject() {
    IClone3D::changeMatrixObject();
    if (shallow == nullptr) return;
    // The shallow copy gets its own heap copy of the clone's matrix, not a pointer to it.
    shallow->setMatriceObjectOwned(new Matrix4D(getMatrixObject()));
}

void CompoundClone3D::updateLimits() {
    if (shallow != nullptr) {
        // The shallow copy's limits are refreshed first and then copied as the clone's local
        // limits, before the world limits are computed.
        shallow->updateLimits();
        limitMin = shallow->limitMin;
        limitMax = shallow->limitMax;
    }
    computeWorldLimits();
}

void CompoundClone3D::setModel(IModel3D* md) {
    IClone3D::setModel(md);
    if (md == nullptr) return;
    IObject3D* object = md->getObject(modelIndex);
    // Any other object keeps the current shallow copy.
    if (object != nullptr && std::strcmp(object->getInstanceClassName(), "Compound3D") == 0)
        cloneShallow(*static_cast<Compound3D*>(object));
}

bool CompoundClone3D::linkModel(const std::string& name) { return IClone3D::linkModel(name); }

}  // namespace velmur
