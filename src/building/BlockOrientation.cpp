#include "building/BlockOrientation.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"

namespace velmur {

namespace {

constexpr unsigned int orientationCount = BuildingVoxel::rotationCount;
constexpr int transformCount = BlockOrientation::transformCount;

using Vec3 = std::array<double, 3>;

// A set of points (D = 3) or planes (D = 4: normal, offset) rounded to a grid of 1e-4. Two values
// that differ by rounding noise may land in neighbouring grid cells, so a value is taken as held
// when its own grid cell or one next to it is.
template <int D>
class RoundedSet {
public:
    using Key = std::array<int32_t, D>;

    void add(const std::array<double, D>& value) { keys.insert(round(value)); }

    bool holdsNear(const Key& key) const {
        if (keys.count(key)) return true;
        int offsets = 1;
        for (int d = 0; d < D; ++d) offsets *= 3;
        for (int n = 0; n < offsets; ++n) {
            Key near = key;
            for (int d = 0, rest = n; d < D; ++d, rest /= 3) near[d] += rest % 3 - 1;
            if (keys.count(near)) return true;
        }
        return false;
    }

    // Each value of either set is near one of the other.
    bool sameAs(const RoundedSet& other) const {
        for (const Key& key : keys)
            if (!other.holdsNear(key)) return false;
        for (const Key& key : other.keys)
            if (!holdsNear(key)) return false;
        return true;
    }

private:
    static Key round(const std::array<double, D>& value) {
        Key key;
        for (int d = 0; d < D; ++d) key[d] = static_cast<int32_t>(std::lround(value[d] * 1e4));
        return key;
    }

    std::set<Key> keys;
};

// The 3×3 part of a matrix, row r and column c at [r][c].
using Mat3 = std::array<Vec3, 3>;

Mat3 linearPart(const Matrix4D& m) {
    Mat3 a;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a[r][c] = m.m[4 * c + r];
    return a;
}

Vec3 apply(const Mat3& a, const Vec3& v) {
    Vec3 out;
    for (int r = 0; r < 3; ++r) out[r] = a[r][0] * v[0] + a[r][1] * v[1] + a[r][2] * v[2];
    return out;
}

// A block's shape in one orientation, about the cell's centre: its triangles' corners, once
// each, and its faces' planes with outward normals (a normal kept for each corner triangle).
struct PlacedShape {
    std::vector<Vec3> corners;
    std::vector<std::array<double, 4>> planes;  // unit outward normal, offset from the centre

    // The same shape after the orthogonal transform a about the centre. A plane (n, d) becomes
    // (a n, d); the outward side stays outward, mirror or not.
    PlacedShape transformed(const Mat3& a) const {
        PlacedShape out;
        out.corners.reserve(corners.size());
        for (const Vec3& p : corners) out.corners.push_back(apply(a, p));
        out.planes.reserve(planes.size());
        for (const auto& plane : planes) {
            const Vec3 n = apply(a, {plane[0], plane[1], plane[2]});
            out.planes.push_back({n[0], n[1], n[2], plane[3]});
        }
        return out;
    }
};

PlacedShape place(const Shape& shape, const Mat3& rotation) {
    PlacedShape out;
    for (const Triangle* t : shape.triangles) {
        Vec3 p[3];
        for (int i = 0; i < 3; ++i) {
            const Vector4D& q = *t->points[i];
            p[i] = apply(rotation, {q.x - 0.5, q.y - 0.5, q.z - 0.5});
            out.corners.push_back(p[i]);
        }
        const Vec3 u = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const Vec3 v = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        Vec3 n = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        if (length < 1e-9) continue;  // a sliver has no plane of its own
        for (double& c : n) c /= length;
        out.planes.push_back({n[0], n[1], n[2], n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2]});
    }
    return out;
}

struct Signature {
    RoundedSet<3> corners;
    RoundedSet<4> planes;

    explicit Signature(const PlacedShape& shape) {
        for (const Vec3& p : shape.corners) corners.add(p);
        for (const auto& plane : shape.planes) planes.add(plane);
    }
    // The corners settle almost every comparison; the planes tell apart shapes with the same
    // corners but other faces.
    bool sameAs(const Signature& o) const {
        return corners.sameAs(o.corners) && planes.sameAs(o.planes);
    }
};

using BlockTable = std::array<std::array<uint8_t, transformCount>, orientationCount>;

BlockTable buildBlockTable(const Shape& shape) {
    Mat3 rotations[orientationCount];
    std::vector<PlacedShape> placed;
    std::vector<Signature> signatures;
    for (unsigned int code = 0; code < orientationCount; ++code) {
        rotations[code] = linearPart(BuildingVoxel::matricesRotation[code]);
        placed.push_back(place(shape, rotations[code]));
        signatures.emplace_back(placed.back());
    }
    BlockTable table;
    for (int t = 0; t < transformCount; ++t) {
        const Mat3 a =
            linearPart(BlockOrientation::matrix(static_cast<BlockOrientation::Transform>(t)));
        for (unsigned int code = 0; code < orientationCount; ++code) {
            const Signature wanted(placed[code].transformed(a));
            // A mirror image that no orientation gives keeps the orientation it had.
            table[code][t] = static_cast<uint8_t>(code);
            for (unsigned int candidate = 0; candidate < orientationCount; ++candidate) {
                if (signatures[candidate].sameAs(wanted)) {
                    table[code][t] = static_cast<uint8_t>(candidate);
                    break;
                }
            }
        }
    }
    return table;
}

std::vector<BlockTable> buildTable() {
    // The orientation matrices are filled once; a table built before that would be meaningless.
    if (BuildingVoxel::matricesRotation[0].m[15] == 0.0f) BuildingVoxel::init();
    std::vector<BlockTable> tables;
    for (const BuildingBlock* block : BuildingStore::getInstance()->blocks) {
        if (block && block->shape) {
            tables.push_back(buildBlockTable(*block->shape));
        } else {
            BlockTable unchanged;
            for (unsigned int code = 0; code < orientationCount; ++code)
                unchanged[code].fill(static_cast<uint8_t>(code));
            tables.push_back(unchanged);
        }
    }
    return tables;
}

const std::vector<BlockTable>& table() {
    static const std::vector<BlockTable> built = buildTable();
    return built;
}

}  // namespace

unsigned int BlockOrientation::transformed(unsigned int block, unsigned int rotation,
                                           Transform transform) {
    const int t = static_cast<int>(transform);
    if (t < 0 || t >= transformCount || rotation >= orientationCount) return rotation;
    const std::vector<BlockTable>& tables = table();
    if (block >= tables.size()) return rotation;
    return tables[block][rotation][t];
}

Matrix4D BlockOrientation::matrix(Transform transform) {
    const Vector4D x(1, 0, 0, 0), y(0, 1, 0, 0), z(0, 0, 1, 0), w(0, 0, 0, 1);
    const Vector4D nx(-1, 0, 0, 0), ny(0, -1, 0, 0), nz(0, 0, -1, 0);
    // Columns: the images of x, y and z.
    switch (transform) {
        case mirrorX:
            return Matrix4D(nx, y, z, w);
        case mirrorY:
            return Matrix4D(x, ny, z, w);
        case mirrorZ:
            return Matrix4D(x, y, nz, w);
        case turnX:  // y to z, z to -y
            return Matrix4D(x, z, ny, w);
        case turnY:  // z to x, x to -z
            return Matrix4D(nz, y, x, w);
        case turnZ:  // x to y, y to -x
            return Matrix4D(y, nx, z, w);
        default:
            return Matrix4D::getI4();
    }
}

}  // namespace velmur
