#pragma once

#include "scene/IObject3D.h"

namespace velmur {

// Holds one component of a compound; its matrix is the component's placement relative to the
// compound.
class Joint3D : public IObject3D {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Takes ownership of component.
    explicit Joint3D(IObject3D* component = nullptr);
    // The relative matrix and a deep copy of the component.
    Joint3D(const Joint3D& other);
    ~Joint3D() override;

    void dump() const override;
    // A joint has no world limits of its own.
    void computeWorldLimits() override {}
    void supplyElements(std::list<IObject3D*>& elements, int mask) override;
    bool reduceDetail(float factor) override;
    bool make() override;
    void draw() override;
    void transform(const Matrix4D& m) override;
    // The component's limits carried into the compound's space.
    void updateLimits() override;
    // The component's current limits carried into the compound's space, without asking the
    // component to recompute them.
    void carryLimits();
    bool getMinPointY(Vector4D& out) const override;

    // Takes ownership of c and deletes the previous component.
    void setComponent(IObject3D* c);
    // The component's matrix becomes parent × the joint's matrix.
    void update(const Matrix4D& parent);

    // A new copy of any scene object a compound can hold, or null (with a warning).
    static IObject3D* copyComponent(const IObject3D& source);

    IObject3D* component = nullptr;  // owned
};

}  // namespace velmur
