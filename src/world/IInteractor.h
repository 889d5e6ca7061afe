#pragma once

#include <map>

#include "core/Object.h"

namespace velmur {

class IObject3D;
class Triangle;
class Vector4D;

// The current editing tool. The input layer and the world forward picks, clicks, wheel turns and
// key actions to it; it acts only on the scene objects it has been told about, each mapped to
// the model object behind it. Neither side of the map is owned.
class IInteractor : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    IInteractor() = default;
    ~IInteractor() override = default;

    // The picked object or null, its picked triangle or null, and the picking ray.
    virtual bool release(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                         const Vector4D* direction) = 0;
    virtual bool move(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                      const Vector4D* direction) = 0;
    virtual bool rot(IObject3D* object, const Triangle* triangle, float amount) = 0;
    virtual bool increase(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                          const Vector4D* direction) = 0;
    virtual bool decrease(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                          const Vector4D* direction) = 0;
    virtual bool suppress(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                          const Vector4D* direction) = 0;
    virtual bool add(IObject3D* object, const Triangle* triangle, const Vector4D* origin,
                     const Vector4D* direction) = 0;
    virtual bool drag(IObject3D* object, const Triangle* triangle, const Vector4D* position) = 0;
    // The editing button pressed over the object (null: over nothing); a tool that spans a
    // drag starts it here and ends it at release.
    virtual bool press(IObject3D*, const Triangle*, const Vector4D*, const Vector4D*) {
        return false;
    }
    // Next / previous material of what the tool adds; false for a tool without materials.
    virtual bool increaseMaterial() { return false; }
    virtual bool decreaseMaterial() { return false; }

    // Maps a scene object to its model object; nothing when either is null.
    void addElement(IObject3D* object, Object* element);
    bool removeElement(IObject3D* object);
    // The model object behind a scene object, or null.
    Object* getElement(IObject3D* object) const;
    // 0 = x, 1 = y, 2 = z.
    void setRotationAxis(int axis) { rotationAxis = axis; }
    int getRotationAxis() const { return rotationAxis; }

    int rotationAxis = 1;
    // Whether Shift was held at the last press or release of a button.
    bool shiftHeld = false;
    std::map<IObject3D*, Object*> elements;
};

}  // namespace velmur
