#pragma once

#include <map>

#include "core/Object.h"

namespace velmur {

class IObject3D;
class Triangle;
class Vector4D;

// The current editing tool: the input layer and the world hand it picks, clicks and key actions
// on scene objects. It knows, for each scene object it may act on, the model object behind it.
class IInteractor : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    ~IInteractor() override = default;

    // Each takes the picked object (or null), its picked face (or null) and the picking ray.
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
    virtual bool drag(IObject3D* object, const Triangle* triangle, const Vector4D* origin) = 0;

    // Neither side of a mapping is owned; null on either side maps nothing.
    void addElement(IObject3D* object, Object* element);
    bool removeElement(IObject3D* object);
    Object* getElement(IObject3D* object) const;
    void setRotationAxis(int axis) { rotationAxis = axis; }

    int rotationAxis = 1;  // 0 = x, 1 = y, 2 = z
    std::map<IObject3D*, Object*> elements;
};

}  // namespace velmur
