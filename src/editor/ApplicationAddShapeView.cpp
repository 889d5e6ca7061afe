// The editor's view of its building, kept filling the window when the window changes size.
#include "editor/ApplicationAddShape.h"

namespace velmur {

void ApplicationAddShape::manageResize(GLFWwindow* window, int newWidth, int newHeight) {
    Application3D::manageResize(window, newWidth, newHeight);
    placeStatus();
}

}  // namespace velmur
