#pragma once

#include "core/Object.h"

namespace velmur {

// The screen a window belongs to; windows only keep a pointer to it.
class IScreenGL : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }
};

}  // namespace velmur
