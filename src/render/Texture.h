#pragma once

#include "core/Object.h"

namespace velmur {

// Something that can be bound for drawing on the active texture unit.
class Texture : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    virtual void activateDraw() = 0;
};

}  // namespace velmur
