/*
 * Both constructors set only the name; code stays 0 until setCode is called.
 */
#include "geometry/Material.h"

namespace velmur {

const char* Material::className = "Material";

Material::Material() : name("Name anonymous") {}

Material::Material(const std::string& name) : name(name) {}

}  // namespace velmur
