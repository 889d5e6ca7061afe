#pragma once

#include <string>

#include "scene/Object3D.h"

namespace velmur {

class IModel3D;

// Base of the objects that draw the geometry of a model's object with their own placement.
// Only the model's name is stored: the shared geometry is found again through the model manager.
class IClone3D : public Object3D {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    IClone3D() = default;
    IClone3D(const IClone3D& other) = default;

    // The drawing state, then the model's name on its own line (empty without a model).
    [[nodiscard]] bool load(std::istream& is) override;
    [[nodiscard]] bool save(std::ostream& os) const override;

    virtual void setModel(IModel3D* md) { model = md; }
    // Takes the model registered under name; false when there is none.
    virtual bool linkModel(const std::string& name);

    IModel3D* model = nullptr;  // not owned
    int modelIndex = 0;
};

}  // namespace velmur
