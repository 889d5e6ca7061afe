#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur::test {

// A block of the building as a save holds it: cell, catalog id, material code, rotation code.
struct Block {
    int i, j, k;
    unsigned int block;
    unsigned int material;
    unsigned int rotation = 0;
};

using Colour = std::array<double, 3>;  // red, green, blue in 0 … 255

// The editor's picture as it ought to be, worked out from the camera and the palette: the
// window of the program (1280 × 720 at start, view angle 0.5, view from 0.5 to 300, identity
// view), the building's placement, the light and the palette it starts with. Each pixel is
// found by casting the ray through it against the blocks' triangles and lighting the face it
// meets as the block program does; the marker is blended over what lies behind it.
class ScreenModel {
public:
    static constexpr int width = 1280, height = 720;

    ScreenModel();

    // The window after the user gave it another size.
    void setWindowSize(int newWidth, int newHeight);
    int getWidth() const { return windowWidth; }
    int getHeight() const { return windowHeight; }

    void setBlocks(const std::vector<Block>& blocks);
    // The tool's marker: a block of this material at a cell, enlarged about its centre in
    // removal mode.
    void setMarker(const Block& cell, bool removal);
    void clearMarker() { marker.clear(); }
    // The laser beam runs from below the eye towards the far end of the ray through the pointer.
    void setPointer(int x, int y);

    // The pixel where a point of the building's frame is drawn, seen through view.
    bool project(const Vector4D& local, double& x, double& y,
                 const Matrix4D& view = Matrix4D::getI4()) const;
    const Matrix4D& getProjection() const { return projection; }

    // The colour of pixel (x, y) of the window; false when the pixel is near an edge, under
    // the beam or under the panels along the right edge, where no single colour is owed.
    bool expected(int x, int y, Colour& out) const;
    bool underPanels(int x, int y) const;
    // Whether the laser beam may colour pixel (x, y).
    bool underBeam(double x, double y) const;
    // Whether a line of the ground grid may colour pixel (x, y), the scene seen through view,
    // whatever faces are in front: the lines are thin and faint, so no colour is owed near one.
    bool nearGroundLine(double x, double y, const Matrix4D& view = Matrix4D::getI4()) const;

    // Pixels at the centres of the faces of one block (or of the marker, block -1) that are in
    // sight; the face owning each is that block's.
    struct Sample {
        int x, y;
        Colour colour;
    };
    std::vector<Sample> samples(int block) const;

    // Palette (256 colours, red, green, blue in 0 … 1) and clear colour of the program at start.
    static Colour palette(unsigned int code);
    static Colour clear();
    // The building's colour of a code after an edit of its palette.
    void setColour(unsigned int code, const Colour& colour) { edited[code % 256] = colour; }

    // The building's placement in the world.
    Matrix4D placement;

private:
    struct Face {
        Vector4D a, b, c;  // world coordinates
        Vector4D normal;   // world, unit, outward
        int owner;         // index of the block, -1 for the marker
        unsigned int material;
    };
    struct Hit {
        const Face* face = nullptr;
        double distance = 0.0;
    };
    // The ground grid's plane and extent in cells: the lines at every whole x from low[0] to
    // high[0] and every whole z from low[1] to high[1], at height y.
    struct Ground {
        int y = 0;
        int low[2] = {-groundMargin, -groundMargin};
        int high[2] = {groundMargin, groundMargin};
    };
    static constexpr int groundMargin = 16;

    void addBlockFaces(const Block& b, int owner, bool enlarged, std::vector<Face>& into) const;
    Hit cast(const Vector4D& direction, const std::vector<Face>& faces) const;
    Vector4D rayThrough(double x, double y) const;
    // One pixel's colour, or false under the beam.
    bool colourAt(double x, double y, Colour& out) const;
    Colour lit(const Face& face, const Vector4D& point) const;
    // Where the ray through pixel (x, y) meets the ground from above, in the building's cells,
    // and how far from the eye; false when it does not.
    bool groundAt(double x, double y, const Matrix4D& toLocal, double& cellX, double& cellZ,
                  double& distance) const;

    int windowWidth = width, windowHeight = height;
    Matrix4D projection;
    std::vector<Face> faces;
    std::vector<Face> marker;
    Ground ground;
    std::map<unsigned int, Colour> edited;
    bool beam = false;
    Vector4D beamStart, beamEnd;
};

// Writes a building save holding these blocks, as the program writes it; empty on failure.
std::string buildingSave(const std::vector<Block>& blocks);

}  // namespace velmur::test
