#pragma once

#include <string>

#include "core/IFactory.h"
#include "models/IClone3D.h"

namespace velmur {

class Compound3D;
class CompoundShallow3D;

// Instances a whole compound: a shallow compound of clones of its parts, placed at the
// clone's matrix.
class CompoundClone3D : public IClone3D {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static IFactory factory;
    static ISerializable* create();
    static ISerializable* createCopy(const ISerializable& source);

    CompoundClone3D() = default;
    explicit CompoundClone3D(Compound3D& c);
    // Shares the model; the shallow compound is rebuilt from the model's object.
    CompoundClone3D(const CompoundClone3D& other);
    ~CompoundClone3D() override;

    [[nodiscard]] bool load(std::istream& is) override;
    // Nothing to build: the source compound's parts are drawn through the clones.
    bool make() override { return true; }
    void draw() override;
    bool getIntersectingLine(const Vector4D& origin, const Vector4D& direction,
                             Triangle& out) override;
    void supplyElements(std::list<IObject3D*>& elements, int mask) override;
    void changeMatrixObject() override;
    void updateLimits() override;
    // Accepts only a model whose object is a compound.
    void setModel(IModel3D* md) override;
    bool linkModel(const std::string& name) override;

    // (Re)builds the shallow compound of c.
    void cloneShallow(Compound3D& c);

    CompoundShallow3D* shallow = nullptr;  // owned
};

}  // namespace velmur
