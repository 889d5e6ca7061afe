/*
 * Predicts on the CPU the colour the editor should show at a window pixel, so tests can compare a
 * rendered frame with it. setBlocks and setMarker turn blocks into triangles already moved into
 * eye space by placement, setWindowSize fixes the projection, and setPointer adds the pointer's
 * beam. colourAt casts a ray from the eye through a point, lights the nearest face, blends the
 * marker over it, and declines points on the beam or on ground lines. expected also declines
 * pixels at the window border, by the panels or near colour edges, and samples picks pixels from
 * face centres of one block or of the marker. buildingSave returns the text that a building of the
 * given blocks saves as.
 */
#include "editor/ScreenModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <sstream>

#include "building/BuildingBlock.h"
#include "building/BuildingPalette.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "editor/PanelLayout.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"
#include "render/ShaderProgramBase.h"

namespace velmur::test {

namespace {

// The program's settings: view angle and distances, light, Blinn-Phong parameters, fog.
constexpr float viewAngle = 0.5f, viewStart = 0.5f, viewEnd = 300.0f;
// w is 0, so this is a direction; lit negates it to point toward the light and uses it as given in
// eye space.
const Vector4D lightDirection(3.0f, -1.0f, -1.0f, 0.0f);
// Each channel is base × (ambient + diffuseWeight × (diffuse + fill)) plus specularWeight × gloss
// × specular.
constexpr double ambient = 0.2, diffuseWeight = 0.8, specularWeight = 0.8, shininess = 2.0;
// Fog starts at 0.7 × 300 = 210 units from the eye and is complete at 300.
constexpr double fogStart = 0.7 * viewEnd, fogEnd = viewEnd;
// The block program's material constants (sharpness, gloss) and the marker's look.
constexpr double sharpness = 4.0, gloss = 0.4, markerLightening = 0.5, markerAlpha = 0.6;
// underBeam declines points whose ray passes within 1.6 × 0.05 = 0.08 of the beam segment.
constexpr double beamRadius = 0.05;

// Only x, y and z count, so points and directions dot alike; the sum is taken in double.
double dot(const Vector4D& a, const Vector4D& b) {
    return double(a.x) * b.x + double(a.y) * b.y + double(a.z) * b.z;
}
// The difference has w 0, so it is used as a direction.
Vector4D sub(const Vector4D& a, const Vector4D& b) {
    return Vector4D(a.x - b.x, a.y - b.y, a.z - b.z, 0.0f);
}
Vector4D cross(const Vector4D& a, const Vector4D& b) {
    return Vector4D(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f);
}
// A zero vector comes back unchanged, so a degenerate triangle keeps a zero normal.
Vector4D unit(const Vector4D& v) {
    const double n = std::sqrt(dot(v, v));
    return n > 0.0 ? Vector4D(float(v.x / n), float(v.y / n), float(v.z / n), 0.0f) : v;
}
// w is kept, unlike sub and cross.
Vector4D scaled(const Vector4D& v, double f) {
    return Vector4D(float(v.x * f), float(v.y * f), float(v.z * f), v.w);
}

// The distance between the line through the origin along the unit vector d and the segment
// [p, q].
double rayToSegment(const Vector4D& d, const Vector4D& p, const Vector4D& q) {
    // a is the squared length of the part of e across d, and -b/a is the s that brings p + s·e
    // closest to the line, clamped to the segment; when e runs along d (a about 0) the end p is
    // used.
    const Vector4D e = sub(q, p);
    const double a = dot(e, e) - dot(e, d) * dot(e, d);
    const double b = dot(p, e) - dot(p, d) * dot(e, d);
    const double s = a > 1e-12 ? std::clamp(-b / a, 0.0, 1.0) : 0.0;
    const Vector4D x(float(p.x + s * e.x), float(p.y + s * e.y), float(p.z + s * e.z), 0.0f);
    // Distance from the line by Pythagoras: |x|² minus the square of x's part along d; the max
    // keeps rounding from going below zero.
    return std::sqrt(std::max(dot(x, x) - dot(x, d) * dot(x, d), 0.0));
}

// Placement of a block's unit shape in its cell: rotated about the cell's centre, enlarged
// about it too for the removal marker.
Matrix4D cellPlacement(const Block& b, float growth) {
    // Shifting by -0.5 on each axis lets rotation and growth act about the centre of a 0..1 cell.
    Matrix4D m = Matrix4D::getI4();
    m.setPosition(-0.5f, -0.5f, -0.5f);
    m = BuildingVoxel::matricesRotation[b.rotation] * m;
    Matrix4D grow = Matrix4D::getI4();
    grow.enlarge(growth);
    m = grow * m;
    // Then to the cell's centre: a block at i = 2, j = 0, k = 1 is centred at (2.5, 0.5, 1.5).
    m.translate3D(Vector4D(b.i + 0.5f, b.j + 0.5f, b.k + 0.5f, 0.0f));
    return m;
}

}  // namespace

// Rotation tables are set up before any cellPlacement reads matricesRotation; the default view
// turns the building 1.2 radians about x and y and puts it 10 units in front of the eye.
ScreenModel::ScreenModel() {
    BuildingVoxel::init();
    setWindowSize(width, height);
    placement = Matrix4D::getI4();
    placement.rotX(1.2f);
    placement.rotY(1.2f);
    placement.setPosition(0.0f, 0.0f, -10.0f);
}

void ScreenModel::setWindowSize(int newWidth, int newHeight) {
    windowWidth = newWidth;
    windowHeight = newHeight;
    // rayThrough and project read the projection and window size, so they follow the latest call
    // here.
    projection.setProjection(viewAngle, float(windowWidth) / float(windowHeight), viewStart,
                             viewEnd);
}

// lit uses these components as factors for its lighting and scales its result to 0..255.
Colour ScreenModel::palette(unsigned int code) {
    const Vector4D c = BuildingPalette::startColour(code);
    return {c.x, c.y, c.z};
}

// Given on the 0..255 scale (127.5, 127.5, 153); lit divides by 255 before fogging toward it.
Colour ScreenModel::clear() { return {0.5 * 255, 0.5 * 255, 0.6 * 255}; }

void ScreenModel::addBlockFaces(const Block& b, int owner, bool enlarged,
                                std::vector<Face>& into) const {
    // A block with an unknown id or no shape adds no faces, though setBlocks still uses up its
    // index as owner.
    const BuildingBlock* block = BuildingStore::getInstance()->getBuildingBlock(b.block);
    if (block == nullptr || block->shape == nullptr) return;
    // Growth 1.1 is the enlarged removal marker.
    const Matrix4D m = placement * cellPlacement(b, enlarged ? 1.1f : 1.0f);
    for (const Triangle* t : block->shape->triangles) {
        Face f;
        f.a = m * *t->points[0];
        f.b = m * *t->points[1];
        f.c = m * *t->points[2];
        // The normal follows the winding of a, b, c; cast and samples skip faces whose normal
        // points away from the eye.
        f.normal = unit(cross(sub(f.b, f.a), sub(f.c, f.a)));
        f.owner = owner;
        f.material = b.material;
        into.push_back(f);
    }
}

// Each face's owner is the index of its block in blocks, which samples uses to pick one block.
void ScreenModel::setBlocks(const std::vector<Block>& blocks) {
    faces.clear();
    for (size_t n = 0; n < blocks.size(); ++n)
        addBlockFaces(blocks[n], static_cast<int>(n), false, faces);
    // The ground lies under the lowest cells and reaches a margin past the building's sides.
    ground = Ground();
    // With no blocks the ground stays as Ground() leaves it.
    if (blocks.empty()) return;
    // The ground lies at the lowest j; its bounds reach one past the highest cell, so blocks at i
    // = 0 and i = 3 span 0..4 before the margin.
    ground.y = blocks.front().j;
    ground.low[0] = ground.high[0] = blocks.front().i;
    ground.low[1] = ground.high[1] = blocks.front().k;
    for (const Block& b : blocks) {
        ground.y = std::min(ground.y, b.j);
        ground.low[0] = std::min(ground.low[0], b.i);
        ground.low[1] = std::min(ground.low[1], b.k);
        ground.high[0] = std::max(ground.high[0], b.i + 1);
        ground.high[1] = std::max(ground.high[1], b.k + 1);
    }
    for (int a = 0; a < 2; ++a) {
        ground.low[a] -= groundMargin;
        ground.high[a] += groundMargin;
    }
}

// Each call replaces the marker; owner -1 sets its faces apart from the blocks' indices.
void ScreenModel::setMarker(const Block& cell, bool removal) {
    marker.clear();
    // The removal marker takes material 0 whatever the tool's material.
    Block shown = cell;
    if (removal) shown.material = 0;
    addBlockFaces(shown, -1, removal, marker);
}

void ScreenModel::setPointer(int x, int y) {
    // The beam runs from 0.8 along the ray, lowered by 0.4, to 300 along it; once set, beam stays
    // on.
    const Vector4D d = unit(rayThrough(x, y));
    beamStart = sub(scaled(d, viewStart + 0.3), Vector4D(0.0f, 0.4f, 0.0f, 0.0f));
    beamEnd = scaled(d, viewEnd);
    beam = true;
}

// local is in the building's own space; placement, then view, then projection are applied, and
// points with clip w ≤ 0 are rejected. NDC x 0 maps to width/2, and y is flipped so the top row is
// 0.
bool ScreenModel::project(const Vector4D& local, double& x, double& y, const Matrix4D& view) const {
    Vector4D point = local;
    point.w = 1.0f;
    const Vector4D clip = projection * (view * (placement * point));
    if (clip.w <= 0.0f) return false;
    x = (clip.x / clip.w + 1.0) * 0.5 * windowWidth;
    y = (1.0 - clip.y / clip.w) * 0.5 * windowHeight;
    return true;
}

// A direction at z = -1 through window point (x, y), taken from the projection's m[0] and m[5].
Vector4D ScreenModel::rayThrough(double x, double y) const {
    return Vector4D(float((2.0 * x / windowWidth - 1.0) / projection.m[0]),
                    float((1.0 - 2.0 * y / windowHeight) / projection.m[5]), -1.0f, 0.0f);
}

// The eye is at the origin, so the triangle test uses s = -a; t is the distance along d, and the
// nearest positive t wins. Without a hit face stays null.
ScreenModel::Hit ScreenModel::cast(const Vector4D& d, const std::vector<Face>& list) const {
    Hit best;
    for (const Face& f : list) {
        // Faces turned away from the eye are culled.
        if (dot(f.normal, f.a) >= 0.0) continue;
        const Vector4D e1 = sub(f.b, f.a), e2 = sub(f.c, f.a);
        const Vector4D p = cross(d, e2);
        const double det = dot(e1, p);
        // Rays lying in the triangle's plane are skipped.
        if (std::fabs(det) < 1e-12) continue;
        const Vector4D s = scaled(f.a, -1.0);
        const double u = dot(s, p) / det;
        if (u < 0.0 || u > 1.0) continue;
        const Vector4D q = cross(s, e1);
        const double v = dot(d, q) / det;
        if (v < 0.0 || u + v > 1.0) continue;
        const double t = dot(e2, q) / det;
        if (t > 0.0 && (best.face == nullptr || t < best.distance)) best = {&f, t};
    }
    return best;
}

// Blinn-Phong with exponent shininess × sharpness = 8. The highlight fades with min(4 × diffuse,
// 1) when light grazes, fill adds back light and a sky term (0.15 when n.y = 1, 0 when n.y = -1).
// For diffuse 0.5, no back light and n.y = 0, each channel is base × (0.2 + 0.8 × 0.575) = base ×
// 0.66 before fog.
Colour ScreenModel::lit(const Face& face, const Vector4D& point) const {
    // An edited colour for the material's code modulo 256 overrides the palette.
    const auto changed = edited.find(face.material % 256);
    const Colour base = changed != edited.end() ? changed->second : palette(face.material);
    const Vector4D n = face.normal;
    const Vector4D toLight = unit(scaled(lightDirection, -1.0));
    const Vector4D toEye = unit(scaled(point, -1.0));
    const double diffuse = std::max(dot(n, toLight), 0.0);
    const Vector4D halfway =
        unit(Vector4D(toLight.x + toEye.x, toLight.y + toEye.y, toLight.z + toEye.z, 0.0f));
    double specular =
        std::pow(std::max(dot(n, halfway), 0.0), std::max(shininess * sharpness, 1.0));
    specular *= std::min(diffuse * 4.0, 1.0);
    const double fill = 0.3 * std::max(-dot(n, toLight), 0.0) + 0.15 * (0.5 + 0.5 * n.y);
    const double distance = std::sqrt(dot(point, point));
    const double fog = std::clamp((distance - fogStart) / (fogEnd - fogStart), 0.0, 1.0);
    Colour out;
    for (int c = 0; c < 3; ++c) {
        double v = base[c] * (ambient + diffuseWeight * (diffuse + fill)) +
                   specularWeight * gloss * specular;
        v = v * (1.0 - fog) + clear()[c] / 255.0 * fog;
        out[c] = std::clamp(v, 0.0, 1.0) * 255.0;
    }
    return out;
}

// toLocal maps eye space to building space; the ray meets the plane y = ground.y at t, and
// distance is t times the transformed ray's length.
bool ScreenModel::groundAt(double x, double y, const Matrix4D& toLocal, double& cellX,
                           double& cellZ, double& distance) const {
    const Vector4D eye = toLocal * Vector4D(0.0f, 0.0f, 0.0f, 1.0f);
    const Vector4D ray = toLocal * unit(rayThrough(x, y));
    // Only from above: the ground is the top of the cells below it.
    if (!(ray.y < 0.0f) || !(eye.y > ground.y)) return false;
    const double t = (ground.y - eye.y) / ray.y;
    cellX = eye.x + t * ray.x;
    cellZ = eye.z + t * ray.z;
    distance = t * std::sqrt(dot(ray, ray));
    return true;
}

bool ScreenModel::nearGroundLine(double x, double y, const Matrix4D& view) const {
    Matrix4D toLocal;
    if (!(view * placement).invert(toLocal)) return false;
    double gx = 0.0, gz = 0.0, distance = 0.0;
    if (!groundAt(x, y, toLocal, gx, gz, distance)) return false;
    // The ground a pixel covers there: lines closer than a few of those may reach the pixel.
    double footprint = 0.0;
    // One pixel right and one down measure the ground a pixel covers; if either misses the ground
    // the pixel counts as near a line.
    for (const auto& step : {std::array<double, 2>{1.0, 0.0}, std::array<double, 2>{0.0, 1.0}}) {
        double nx = 0.0, nz = 0.0, unused = 0.0;
        if (!groundAt(x + step[0], y + step[1], toLocal, nx, nz, unused)) return true;
        footprint = std::max(footprint, std::hypot(nx - gx, nz - gz));
    }
    // For example a footprint of 0.02 gives a reach of 0.065 around each whole x or z within the
    // ground's bounds.
    const double reach = 0.015 + 2.5 * footprint;
    if (gx < ground.low[0] - reach || gx > ground.high[0] + reach || gz < ground.low[1] - reach ||
        gz > ground.high[1] + reach)
        return false;
    return std::fabs(gx - std::round(gx)) < reach || std::fabs(gz - std::round(gz)) < reach;
}

bool ScreenModel::underBeam(double x, double y) const {
    return beam && rayToSegment(unit(rayThrough(x, y)), beamStart, beamEnd) < 1.6 * beamRadius;
}

// Returns false where no colour is predicted: on the beam, or on a ground line not hidden by a
// closer face.
bool ScreenModel::colourAt(double x, double y, Colour& out) const {
    const Vector4D d = unit(rayThrough(x, y));
    if (underBeam(x, y)) return false;
    const Hit scene = cast(d, faces);
    if (nearGroundLine(x, y)) {
        // Blocks stand on the ground: a face in front hides the lines behind it.
        double gx = 0.0, gz = 0.0, groundDistance = 0.0;
        Matrix4D toLocal;
        // Here the ground is found with placement alone.
        if (!placement.invert(toLocal) || !groundAt(x, y, toLocal, gx, gz, groundDistance) ||
            scene.face == nullptr || scene.distance >= groundDistance)
            return false;
    }
    out = scene.face ? lit(*scene.face, scaled(d, scene.distance)) : clear();
    const Hit shown = cast(d, marker);
    if (shown.face && (scene.face == nullptr || shown.distance <= scene.distance)) {
        const Colour front = lit(*shown.face, scaled(d, shown.distance));
        for (int c = 0; c < 3; ++c) {
            // The marker is lightened halfway to white, then laid over at 0.6: front 100 gives
            // 177.5, and out becomes 0.6 × 177.5 + 0.4 × out.
            const double light = front[c] + (255.0 - front[c]) * markerLightening;
            out[c] = markerAlpha * light + (1.0 - markerAlpha) * out[c];
        }
    }
    return true;
}

// Each of the three panels' rectangles is widened by 2 pixels on every side.
bool ScreenModel::underPanels(int x, int y) const {
    const PanelLayout layout = PanelLayout::of(windowWidth, windowHeight);
    for (const PanelLayout::Rect& r : {layout.tools, layout.blocks, layout.palette})
        if (x >= r.x - 2 && x < r.x + r.width + 2 && y >= r.y - 2 && y < r.y + r.height + 2)
            return true;
    return false;
}

bool ScreenModel::expected(int x, int y, Colour& out) const {
    // A 2-pixel border is skipped; colourAt samples the pixel's centre.
    if (x < 2 || y < 2 || x >= windowWidth - 2 || y >= windowHeight - 2) return false;
    if (underPanels(x, y)) return false;
    if (!colourAt(x + 0.5, y + 0.5, out)) return false;
    // Near an edge the rasteriser may give either side: only pixels whose surroundings owe the
    // same colour are checked.
    const double offsets[4][2] = {{-1.5, 0.0}, {1.5, 0.0}, {0.0, -1.5}, {0.0, 1.5}};
    // Each point 1.5 pixels to the four sides must itself be predicted and within 4 of the centre
    // on every channel.
    for (const auto& o : offsets) {
        Colour near;
        if (!colourAt(x + 0.5 + o[0], y + 0.5 + o[1], near)) return false;
        for (int c = 0; c < 3; ++c)
            if (std::fabs(near[c] - out[c]) > 4.0) return false;
    }
    return true;
}

// A negative block samples the marker, otherwise the block with that index in setBlocks. The same
// pixel may be pushed more than once.
std::vector<ScreenModel::Sample> ScreenModel::samples(int block) const {
    std::vector<Sample> found;
    const std::vector<Face>& list = block < 0 ? marker : faces;
    Matrix4D toLocal;
    // Face points are in eye space, while project applies placement again, so they are first taken
    // back to building space.
    if (!placement.invert(toLocal)) return found;
    for (const Face& f : list) {
        if (f.owner != block || dot(f.normal, f.a) >= 0.0) continue;
        const Vector4D centre((f.a.x + f.b.x + f.c.x) / 3.0f, (f.a.y + f.b.y + f.c.y) / 3.0f,
                              (f.a.z + f.b.z + f.c.z) / 3.0f, 1.0f);
        std::vector<Vector4D> points = {centre};
        // On the marker also the rims of its faces, where the removal marker shows past the
        // block it wraps.
        if (block < 0)
            for (const Vector4D* corner : {&f.a, &f.b, &f.c}) {
                const Vector4D& next = corner == &f.a ? f.b : corner == &f.b ? f.c : f.a;
                const Vector4D middle((corner->x + next.x) / 2, (corner->y + next.y) / 2,
                                      (corner->z + next.z) / 2, 1.0f);
                // Edge midpoints moved 7% toward the centre keep just inside the face.
                points.push_back(Vector4D(middle.x + 0.07f * (centre.x - middle.x),
                                          middle.y + 0.07f * (centre.y - middle.y),
                                          middle.z + 0.07f * (centre.z - middle.z), 1.0f));
            }
        for (const Vector4D& point : points) {
            double px = 0.0, py = 0.0;
            Vector4D local = toLocal * point;
            if (!project(local, px, py)) continue;
            const int x = static_cast<int>(std::floor(px)), y = static_cast<int>(std::floor(py));
            const Vector4D d = unit(rayThrough(x + 0.5, y + 0.5));
            const Hit hit = cast(d, list);
            if (hit.face == nullptr || hit.face->owner != block) continue;
            // A block's face must not be behind the marker, nor the marker behind a block.
            const Hit other = cast(d, block < 0 ? faces : marker);
            if (block >= 0 && other.face && other.distance <= hit.distance) continue;
            // A marker sample is dropped only when a block is strictly nearer, matching the <=
            // colourAt uses to draw the marker over a face at equal distance.
            if (block < 0 && other.face && other.distance < hit.distance) continue;
            Colour colour;
            if (expected(x, y, colour)) found.push_back({x, y, colour});
        }
    }
    return found;
}

// Returns an empty string when any block cannot be placed or the save fails.
std::string buildingSave(const std::vector<Block>& blocks) {
    BuildingVoxel::init();
    MaterialManager* materials = MaterialManager::getInstance();
    std::string name = "saved";
    // Each palette code without a material gets one; editor colours take names grown by each code
    // in turn ("saved0", "saved01", …).
    for (unsigned int code = 0; code < BuildingPalette::size; ++code) {
        name = code < BuildingPalette::editorColours ? name + std::to_string(code)
                                                     : "saved colour " + std::to_string(code);
        if (materials->getMaterialByCode(code) != nullptr) continue;
        auto* material = new MaterialBase(name);
        material->setCode(code);
        // A material the manager refuses is deleted here; one it accepts is left with it.
        if (!materials->addMaterial(name, material)) delete material;
    }
    // The building points at this local program, so its avatars are released before it goes.
    ShaderProgramBase program;
    program.codeName = "Multi";
    ObjectBuilt building(16);
    building.shaderProgram = &program;
    bool placed = true;
    // After the first failed placement no further blocks are added.
    for (const Block& b : blocks)
        placed = placed &&
                 building.addBlockLocal(
                     BuildingStore::getInstance()->getBuildingBlock(b.block), b.i, b.j, b.k,
                     BuildingVoxel::matricesRotation[b.rotation],
                     dynamic_cast<const MaterialBase*>(materials->getMaterialByCode(b.material)));
    std::ostringstream out;
    placed = placed && building.save(out);
    building.releaseAvatars();
    return placed ? out.str() : std::string();
}

}  // namespace velmur::test
