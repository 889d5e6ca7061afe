#pragma once

#include "core/Observer.h"

namespace velmur {

class IObject3D;

// The observer a scene object creates for itself: when a subject it follows reports a move, the
// object recomputes what depends on its matrix.
class Observer3D : public Observer {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static constexpr int eventMoved = 2;
    static constexpr int eventMatrixChanged = 4;

    explicit Observer3D(IObject3D* object) : object(object) {}

    void onNotify(Object* source, int event) override;

    IObject3D* object;  // not owned
};

}  // namespace velmur
