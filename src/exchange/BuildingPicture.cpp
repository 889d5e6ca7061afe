/*
 * Draws a building save into a PNG with no window. render makes a headless GL context, loads the
 * GL entry points and managers, and reads the save through BuildingFile. It then bounds the
 * blocks, frames the camera with frame and sets the World's light, Phong weights and fog. Finally
 * it uploads the palette, draws one frame, reads the pixels back and writes the PNG. GLServices is
 * declared after the context, so it ends the shader and texture managers before the context goes,
 * on every return. Engine output on std::cout is caught in a local log while loading and drawing.
 */
#include "exchange/BuildingPicture.h"

#include <lodepng.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "core/AtomicFile.h"
#include "exchange/BuildingFile.h"
#include "exchange/Palette.h"
#include "render/GLBaseStructure.h"
#include "render/GLHeaders.h"
#include "render/HeadlessContext.h"
#include "render/OpenGLError.h"
#include "render/PaletteTexture.h"
#include "render/Shader.h"
#include "render/ShaderProgram.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"
#include "render/TextureManager.h"
#include "scene/Compound3D.h"
#include "world/World.h"

namespace velmur {

namespace {

// The editor's scene settings: light, Blinn-Phong weights and background.
const Vector4D lightDirection(3.0f, -1.0f, -1.0f, 0.0f);
const Vector4D phong(0.2f, 0.8f, 0.8f, 2.0f);
const Vector4D background(0.5f, 0.5f, 0.6f, 1.0f);
// Seen from above, in front and to the left: the faces the light reaches most are in view.
const Vector4D viewFrom(-0.55f, 0.6f, 1.0f, 0.0f);

// w is cleared first, so the normalisation and later dot products see a pure direction.
Vector4D unit(Vector4D v) {
    v.w = 0.0f;
    v.normalize3D();
    return v;
}

Vector4D cross(const Vector4D& a, const Vector4D& b) {
    return Vector4D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}

double seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// The shader programs and textures made in the context go before it does.
struct GLServices {
    ~GLServices() {
        ShaderProgramManager::endService();
        TextureManager::endService();
    }
};

}  // namespace

Matrix4D BuildingPicture::Camera::view() const {
    // This builds a look-at frame: back points from target to eye, so the camera looks along
    // −back. right is world up × back, and up is recomputed square to both.
    const Vector4D back = unit(eye - target);
    const Vector4D right = unit(cross(Vector4D(0.0f, 1.0f, 0.0f, 0.0f), back));
    const Vector4D up = cross(back, right);
    // The last row moves the eye to the origin: each axis's translation is minus its dot product
    // with the eye.
    return Matrix4D(Vector4D(right.x, up.x, back.x, 0.0f), Vector4D(right.y, up.y, back.y, 0.0f),
                    Vector4D(right.z, up.z, back.z, 0.0f),
                    Vector4D(-right.scal3D(eye), -up.scal3D(eye), -back.scal3D(eye), 1.0f));
}

BuildingPicture::Camera BuildingPicture::frame(const Vector4D& low, const Vector4D& high, int width,
                                               int height) {
    Camera camera;
    camera.target =
        Vector4D((low.x + high.x) * 0.5f, (low.y + high.y) * 0.5f, (low.z + high.z) * 0.5f, 1.0f);
    Vector4D half = high - low;
    // The radius is half the box's diagonal, at least 0.5. For a 10-cell cube it is 0.5·10√3 ≈
    // 8.66.
    const float radius = std::max(0.5f * half.norm3D(), 0.5f);
    // The narrower of the two half-angles holds the sphere around the box.
    const double horizontal = camera.viewAngle;
    // The vertical half-angle comes from the horizontal one and the aspect ratio: at 1280 × 720 it
    // is atan(tan 0.5 · 0.5625) ≈ 0.298.
    const double vertical = std::atan(std::tan(horizontal) * height / width);
    // The sphere fits the narrower angle with a 5% margin: 1.05 · 8.66 / sin 0.298 ≈ 31.
    const double distance = 1.05 * radius / std::sin(std::min(horizontal, vertical));
    const Vector4D direction = unit(viewFrom);
    camera.eye = Vector4D(camera.target.x + float(direction.x * distance),
                          camera.target.y + float(direction.y * distance),
                          camera.target.z + float(direction.z * distance), 1.0f);
    // Near and far bracket the sphere with 1.5 radii of room, and near is kept at least 0.05. The
    // example above gives about 18 and 44.
    camera.nearDistance = std::max(0.05f, float(distance) - 1.5f * radius);
    camera.farDistance = float(distance) + 1.5f * radius;
    return camera;
}

bool BuildingPicture::render(const std::string& saveName, const std::string& pngName,
                             std::string& error) {
    std::unique_ptr<HeadlessContext> context = HeadlessContext::create(width, height, error);
    if (!context) return false;
    renderer = context->renderer();
    GLServices services;
    // The && chain stops at the first init that fails.
    if (!(Shader::init() && ShaderProgram::init() && OpenGLError::init() &&
          GLBaseStructure::init() && ShaderProgramManagerBase::init() && TextureManager::init())) {
        error = "the offscreen GL context lacks entry points the renderer needs";
        return false;
    }
    const auto loadStart = std::chrono::steady_clock::now();
    // Declared before the world, which owns the building's meshes once given them.
    BuildingVoxel::init();
    Palette::registerMaterials();
    ObjectBuilt building(16);
    auto world = std::make_unique<World>();
    world->setPath(dataDirectory);
    std::ostringstream log;
    // Building the program through getProgram prints; the log takes that output.
    std::streambuf* previous = std::cout.rdbuf(log.rdbuf());
    auto* program =
        dynamic_cast<ShaderProgramBase*>(ShaderProgramManager::getInstance()->getProgram("Multi"));
    std::cout.rdbuf(previous);
    if (program == nullptr) {
        error = "the block program could not be built from " + dataDirectory + "Shaders/";
        // Each failure after the building exists releases its avatars before returning.
        building.releaseAvatars();
        return false;
    }
    if (!BuildingFile::read(saveName, building, error)) {
        building.releaseAvatars();
        return false;
    }
    // With no blocks the box stays the unit cube, so frame still has a size.
    Vector4D low(0.0f, 0.0f, 0.0f, 1.0f), high(1.0f, 1.0f, 1.0f, 1.0f);
    // High is each cell plus one, so the box covers whole cells: a lone block at (2, 0, 5) gives
    // low (2, 0, 5) and high (3, 1, 6).
    int lowCell[3] = {INT_MAX, INT_MAX, INT_MAX}, highCell[3] = {INT_MIN, INT_MIN, INT_MIN};
    blocks = 0;
    BuildingFile::forEachBlock(building, [&](int i, int j, int k, const BuildingVoxel&) {
        const int cell[3] = {i, j, k};
        for (int a = 0; a < 3; ++a) {
            lowCell[a] = std::min(lowCell[a], cell[a]);
            highCell[a] = std::max(highCell[a], cell[a] + 1);
        }
        ++blocks;
    });
    if (blocks > 0) {
        // The scale turns cells into the units the meshes are in.
        const float s = building.getScale();
        low = Vector4D(lowCell[0] * s, lowCell[1] * s, lowCell[2] * s, 1.0f);
        high = Vector4D(highCell[0] * s, highCell[1] * s, highCell[2] * s, 1.0f);
    }
    camera = frame(low, high, width, height);

    // The log catches output again from here through the world's teardown.
    previous = std::cout.rdbuf(log.rdbuf());
    world->setProjection(camera.viewAngle, width, height, camera.nearDistance, camera.farDistance);
    world->setView(camera.view());
    world->setMainLight(unit(lightDirection));
    world->setPhong(phong);
    // The camera frames the building: no part of it is far enough to fade into fog.
    world->setFogColor(background);
    world->setFogStart(2.0f * camera.farDistance);
    world->setFogEnd(3.0f * camera.farDistance);
    world->setup();
    // The building's own colours: the first six through "colors", all of them in the texture.
    Vector4D colours[BuildingPalette::size];
    for (unsigned int c = 0; c < BuildingPalette::size; ++c)
        colours[c] = building.getPalette().colour(c);
    PaletteTexture paletteTexture;
    paletteTexture.upload(colours);
    ShaderProgramManager::getInstance()->useProgram(program);
    program->setColors(colours, BuildingPalette::editorColours);
    PaletteTexture::useIn(*program);
    // This result is checked only after drawing and teardown, so both paths reset the world and
    // restore std::cout.
    const bool uploaded = building.refreshCompound();
    world->addElement("Building", building.compound);
    loadSeconds = seconds(loadStart);

    const auto drawStart = std::chrono::steady_clock::now();
    glClearColor(background.x, background.y, background.z, 1.0f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    world->update();
    world->draw();
    // Each pixel is four bytes, ending in alpha, as the alpha loop and lodepng's default RGBA
    // encoding take them.
    std::vector<unsigned char> pixels = context->readPixels();
    drawSeconds = seconds(drawStart);
    world.reset();
    std::cout.rdbuf(previous);
    if (!uploaded) {
        error = "the building's meshes could not be given to GL";
        return false;
    }
    // Opaque whatever the palette's alpha: the picture has nothing behind it.
    for (size_t p = 3; p < pixels.size(); p += 4) pixels[p] = 255;

    std::vector<unsigned char> png;
    // lodepng returns 0 on success, or an error code that lodepng_error_text turns into text.
    if (unsigned code = lodepng::encode(png, pixels, unsigned(width), unsigned(height))) {
        error = std::string("cannot encode the picture: ") + lodepng_error_text(code);
        return false;
    }
    return AtomicFile::writeWhole(pngName, png.data(), png.size(), error);
}

}  // namespace velmur
