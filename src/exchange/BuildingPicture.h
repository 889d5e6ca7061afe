#pragma once

#include <string>

#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur {

// A picture of a saved building drawn offscreen, without display or window: the block program
// of the data directory's shaders, the editor's light and starting palette, and a camera that
// frames the whole building from above, in front and to the left.
class BuildingPicture {
public:
    struct Camera {
        Vector4D eye, target;
        float viewAngle = 0.5f;  // half the horizontal field of view, as the editor's
        float nearDistance = 0.1f, farDistance = 100.0f;
        // World to eye.
        Matrix4D view() const;
    };

    // The camera that shows the box [low, high] (cells, y up) whole in a picture of that size.
    static Camera frame(const Vector4D& low, const Vector4D& high, int width, int height);

    // Draws the save into a PNG file of width × height; false with one line in error, and no
    // file written.
    [[nodiscard]] bool render(const std::string& saveName, const std::string& pngName,
                              std::string& error);

    // Directory holding "Shaders/", with its trailing separator.
    std::string dataDirectory;
    int width = 1280, height = 720;

    // Found by the last render.
    Camera camera;
    size_t blocks = 0;
    std::string renderer;
    double loadSeconds = 0.0, drawSeconds = 0.0;
};

}  // namespace velmur
