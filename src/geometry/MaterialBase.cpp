/*
 * Only the class name is defined here; every other member is inline.
 */
#include "geometry/MaterialBase.h"

namespace velmur {

const char* MaterialBase::className = "MaterialBase";

}  // namespace velmur
