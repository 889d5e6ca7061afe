/*
 * Defines only the class name that IScreenGL instances report.
 */
#include "gui/IScreenGL.h"

namespace velmur {

const char* IScreenGL::className = "IScreenGL";

}  // namespace velmur
