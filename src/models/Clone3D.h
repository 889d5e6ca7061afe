#pragma once

#include <string>

#include "core/IFactory.h"
#include "models/IClone3D.h"

namespace velmur {

class Shape3D;

// Draws its mother's graphics structure at its own matrix: the mesh is uploaded once, by the
// mother, and shown wherever clones stand. The structure stays the mother's.
class Clone3D : public IClone3D {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static IFactory factory;
    static ISerializable* create();
    static ISerializable* createCopy(const ISerializable& source);

    Clone3D();
    // Shares the model, index, mother and mother name of other.
    Clone3D(const Clone3D& other);
    ~Clone3D() override;

    // Nothing to build: the mother's structure is drawn.
    bool make() override { return true; }
    bool getIntersectingLine(const Vector4D& origin, const Vector4D& direction,
                             Triangle& out) override;
    void updateLimits() override;
    // Takes the model's object of modelIndex as mother when it is a mesh object.
    void setModel(IModel3D* md) override;
    bool linkModel(const std::string& name) override;

    void setMother(Shape3D* m);
    std::string getMotherName() const;

    Shape3D* mother = nullptr;  // not owned
    std::string motherName;
};

}  // namespace velmur
