/*
 * Defines the string that both getClassName and getInstanceClassName return.
 */
#include "render/Texture.h"

namespace velmur {

const char* Texture::className = "Texture";

}  // namespace velmur
