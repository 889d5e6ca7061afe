#pragma once

#include <string>

#include "core/Object.h"

namespace velmur {

// A named surface kind. Its numeric code travels with every vertex to the shaders; its name is
// what model files and building tools refer to.
class Material : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Material();
    explicit Material(const std::string& name);

    const std::string& getName() const { return name; }
    unsigned int getCode() const { return code; }
    void setCode(unsigned int value) { code = value; }

    std::string name;
    // Set by whoever creates the material, before it is registered.
    unsigned int code = 0;
};

}  // namespace velmur
