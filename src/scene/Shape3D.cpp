#include "scene/Shape3D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>
#include <limits>
#include <typeinfo>
#include <vector>

#include "geometry/Material.h"
#include "geometry/Shape.h"
#include "geometry/TriangleTextured.h"
#include "render/GLBaseStructure.h"
#include "render/GPattern.h"

namespace velmur {

const char* Shape3D::className = "Shape3D";
const char* Shape3D::defaultName = "DEFAULT";
IFactory Shape3D::factory(Shape3D::className, &Shape3D::create, &Shape3D::createCopy);

namespace {

bool streamFailed(const std::ios& stream) { return stream.fail() || stream.bad(); }

float at(const Vector4D& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

bool isTextured(const Triangle& t) {
    return std::strcmp(t.getInstanceClassName(), TriangleTextured::getClassName()) == 0;
}

// A copy of the mesh that keeps textured faces textured.
Shape* copyMesh(const Shape& source) {
    auto* copy = new Shape();
    for (const Triangle* t : source.triangles) {
        if (auto* textured = dynamic_cast<const TriangleTextured*>(t))
            copy->triangles.push_back(new TriangleTextured(*textured));
        else
            copy->triangles.push_back(new Triangle(*t));
    }
    return copy;
}

}  // namespace

// The faces of the mesh filed by the grid cells their boxes (widened by a margin) overlap, in
// compressed rows: the faces of cell c are items[start[c]] … items[start[c + 1] - 1], by their
// rank in the mesh's list.
struct Shape3D::PickGrid {
    Vector4D low;
    float edge = 1.0f;
    int n[3] = {0, 0, 0};
    // Larger than the rounding of the line test and of the walk, far below a cell.
    float margin = 0.0f;
    // The largest box diagonal of a face: how far a face's centre lies from where it is crossed.
    float reach = 0.0f;
    std::vector<const Triangle*> faces;
    std::vector<unsigned int> start;
    std::vector<unsigned int> items;
    std::vector<unsigned int> seen;
    unsigned int stamp = 0;

    int cellOf(float v, int axis) const {
        const float c = std::floor((v - at(low, axis)) / edge);
        if (!(c > 0.0f)) return 0;
        return c >= static_cast<float>(n[axis] - 1) ? n[axis] - 1 : static_cast<int>(c);
    }
    size_t index(const int c[3]) const {
        return static_cast<size_t>(c[0]) +
               static_cast<size_t>(n[0]) * (static_cast<size_t>(c[1]) +
                                            static_cast<size_t>(n[1]) * static_cast<size_t>(c[2]));
    }

    // False when the mesh's coordinates are not all finite: the plain scan answers then.
    bool build(const Shape& shape, float cellEdge) {
        faces.assign(shape.triangles.begin(), shape.triangles.end());
        if (faces.empty()) return true;
        Vector4D lo = *faces.front()->points[0], hi = lo;
        for (const Triangle* t : faces) {
            for (const Vector4D* p : t->points) {
                lo.minimize(*p);
                hi.maximize(*p);
            }
        }
        float magnitude = 1.0f;
        for (int axis = 0; axis < 3; ++axis) {
            if (!std::isfinite(at(lo, axis)) || !std::isfinite(at(hi, axis))) return false;
            magnitude = std::max({magnitude, std::fabs(at(lo, axis)), std::fabs(at(hi, axis))});
        }
        edge = cellEdge;
        margin = 1e-3f * edge + 1e-5f * magnitude;
        low = lo - Vector4D(margin, margin, margin, 0.0f);
        // Not many more cells than faces: a mesh much larger than its cells gets larger cells.
        const size_t most = std::max<size_t>(4096, 8 * faces.size());
        for (;;) {
            size_t cells = 1;
            for (int axis = 0; axis < 3; ++axis) {
                n[axis] = static_cast<int>((at(hi, axis) + margin - at(low, axis)) / edge) + 1;
                cells *= static_cast<size_t>(n[axis]);
            }
            if (cells <= most) break;
            edge *= 2.0f;
            margin = 1e-3f * edge + 1e-5f * magnitude;
            low = lo - Vector4D(margin, margin, margin, 0.0f);
        }
        const size_t cells = static_cast<size_t>(n[0]) * n[1] * n[2];
        start.assign(cells + 1, 0);
        std::vector<int> ranges(6 * faces.size());
        for (size_t k = 0; k < faces.size(); ++k) {
            Vector4D a, b;
            faces[k]->getLimits(a, b);
            reach = std::max(reach, (b - a).norm3D());
            int* r = &ranges[6 * k];
            for (int axis = 0; axis < 3; ++axis) {
                r[axis] = cellOf(at(a, axis) - margin, axis);
                r[3 + axis] = cellOf(at(b, axis) + margin, axis);
            }
            forCells(r, [this](size_t c) { ++start[c + 1]; });
        }
        for (size_t c = 0; c < cells; ++c) start[c + 1] += start[c];
        items.resize(start[cells]);
        std::vector<unsigned int> fill(start.begin(), start.end() - 1);
        for (size_t k = 0; k < faces.size(); ++k)
            forCells(&ranges[6 * k],
                     [&](size_t c) { items[fill[c]++] = static_cast<unsigned int>(k); });
        seen.assign(faces.size(), 0);
        return true;
    }

    template <class Visit>
    void forCells(const int r[6], Visit visit) const {
        int c[3];
        for (c[2] = r[2]; c[2] <= r[5]; ++c[2])
            for (c[1] = r[1]; c[1] <= r[4]; ++c[1])
                for (c[0] = r[0]; c[0] <= r[3]; ++c[0]) visit(index(c));
    }

    // The face Shape::getIntersectingLine would give for this ray (object space): nearest centre
    // among the front faces the line crosses with their centre ahead, the first in list order
    // among equals. Cells are walked along the line from where a face crossed behind the origin
    // could still have its centre ahead, and the walk stops once no face crossed further on can
    // be nearer than the best one.
    const Triangle* pick(const Vector4D& origin, const Vector4D& direction) {
        if (faces.empty()) return nullptr;
        const float length = direction.norm3D();
        float t0 = -std::numeric_limits<float>::infinity();
        float t1 = std::numeric_limits<float>::infinity();
        for (int axis = 0; axis < 3; ++axis) {
            const float lo = at(low, axis), hi = at(low, axis) + edge * static_cast<float>(n[axis]);
            const float o = at(origin, axis), d = at(direction, axis);
            if (d == 0.0f) {
                if (o < lo || o > hi) return nullptr;
                continue;
            }
            float ta = (lo - o) / d, tb = (hi - o) / d;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
        }
        t0 = std::max(t0, -(reach + margin) / length);
        if (!(t0 <= t1)) return nullptr;

        if (++stamp == 0) {
            std::fill(seen.begin(), seen.end(), 0);
            stamp = 1;
        }
        int cell[3], step[3];
        float next[3], delta[3];
        const Vector4D entry = origin + direction * t0;
        for (int axis = 0; axis < 3; ++axis) {
            cell[axis] = cellOf(at(entry, axis), axis);
            const float d = at(direction, axis);
            step[axis] = d > 0.0f ? 1 : (d < 0.0f ? -1 : 0);
            if (step[axis] == 0) {
                next[axis] = delta[axis] = std::numeric_limits<float>::infinity();
                continue;
            }
            const float boundary =
                at(low, axis) + edge * static_cast<float>(cell[axis] + (d > 0.0f));
            next[axis] = (boundary - at(origin, axis)) / d;
            delta[axis] = edge / std::fabs(d);
        }

        const Triangle* best = nullptr;
        unsigned int bestRank = 0;
        float bestDistance = 0.0f;
        float enter = t0;
        for (;;) {
            if (best && enter > 0.0f && enter * length - reach - margin > bestDistance) break;
            const size_t c = index(cell);
            for (unsigned int at = start[c]; at < start[c + 1]; ++at) {
                const unsigned int rank = items[at];
                if (seen[rank] == stamp) continue;
                seen[rank] = stamp;
                const Triangle* t = faces[rank];
                if (!t->isIntersectingLine(origin, direction)) continue;
                const Vector4D toCenter = t->getIsoBaryCenter() - origin;
                const float distance = toCenter.norm3D();
                if (toCenter.scal3D(direction) < 0) continue;
                if (direction.scal3D(t->getNormal()) > 0) continue;
                if (!best || distance < bestDistance ||
                    (distance == bestDistance && rank < bestRank)) {
                    best = t;
                    bestRank = rank;
                    bestDistance = distance;
                }
            }
            const int axis =
                next[0] <= next[1] ? (next[0] <= next[2] ? 0 : 2) : (next[1] <= next[2] ? 1 : 2);
            if (!(next[axis] <= t1)) break;
            cell[axis] += step[axis];
            if (cell[axis] < 0 || cell[axis] >= n[axis]) break;
            enter = next[axis];
            next[axis] += delta[axis];
        }
        return best;
    }
};

ISerializable* Shape3D::create() { return new Shape3D(); }

ISerializable* Shape3D::createCopy(const ISerializable& source) {
    auto* object = dynamic_cast<const Shape3D*>(&source);
    return object != nullptr ? new Shape3D(*object) : nullptr;
}

Shape3D::Shape3D() : name(defaultName) {}

Shape3D::Shape3D(Shape* s) : shape(s), name(defaultName) { updateLimits(); }

Shape3D::Shape3D(const Object3D& o) : Object3D(o), name(defaultName) {}

Shape3D::Shape3D(const Shape3D& other)
    : Object3D(other),
      shape(other.shape != nullptr ? copyMesh(*other.shape) : nullptr),
      name(other.name),
      textured(other.textured),
      pickCellSize(other.pickCellSize) {}

Shape3D::~Shape3D() { delete shape; }

bool Shape3D::setShape(Shape* s) {
    pickGrid.reset();
    if (s != shape) {
        delete shape;
        shape = nullptr;
        updateLimits();
        shape = s;
    }
    textured = false;
    updateLimits();
    return true;
}

// Through the virtual setShape, so a derived object drops its own view of the mesh too.
void Shape3D::releaseShape() { setShape(nullptr); }

bool Shape3D::clear() {
    if (structure != nullptr) structure->clear();
    setShape(nullptr);
    return true;
}

void Shape3D::drainShapeOfMaterial(Shape* src, const Material* m) {
    auto* drained = new Shape();
    drained->drainShapeOfMaterial(src, m);
    if (setShape(drained)) return;
    // Refused: the triangles go back where they came from rather than being lost.
    for (Triangle* t : drained->triangles) src->addTriangle(t);
    drained->triangles.clear();
    delete drained;
}

void Shape3D::updateLimits() {
    if (shape != nullptr) shape->getLimits(limitMin, limitMax);
    computeWorldLimits();
}

void Shape3D::transform(const Matrix4D& m) {
    pickGrid.reset();
    if (shape != nullptr) shape->transform(m);
}

void Shape3D::setPickCellSize(float edge) {
    pickCellSize = std::isfinite(edge) && edge > 0.0f ? edge : 0.0f;
    pickGrid.reset();
}

void Shape3D::meshChanged() { pickGrid.reset(); }

const Matrix4D* Shape3D::inversePlacement() {
    const Matrix4D& placement = getMatrixObject();
    if (!inverseKnown || std::memcmp(placement.m, inversePlaced.m, sizeof placement.m) != 0) {
        inverseKnown = placement.invert(invertedPlacement);
        inversePlaced = placement;
        if (!inverseKnown) return nullptr;
    }
    return &invertedPlacement;
}

bool Shape3D::pickThroughGrid(const Vector4D& origin, const Vector4D& direction, Triangle& out) {
    if (!pickGrid) {
        auto grid = std::make_unique<PickGrid>();
        if (!grid->build(*shape, pickCellSize))
            return shape->getIntersectingLine(origin, direction, out);
        pickGrid = std::move(grid);
    }
    const float length = direction.norm3D();
    if (!std::isfinite(length) || length == 0.0f || !std::isfinite(origin.x) ||
        !std::isfinite(origin.y) || !std::isfinite(origin.z))
        return shape->getIntersectingLine(origin, direction, out);
    const Triangle* best = pickGrid->pick(origin, direction);
    if (best == nullptr) return false;
    out = *best;
    return true;
}

bool Shape3D::getMinPointY(Vector4D& out) const {
    return shape != nullptr && shape->getMinPointY(out);
}

void Shape3D::setVerticesCanChanged() {
    if (structure != nullptr) structure->setVerticesCanChanged();
}

void Shape3D::setIndicesCanChanged() {
    if (structure != nullptr) structure->setIndicesCanChanged();
}

bool Shape3D::getIntersectingLine(const Vector4D& origin, const Vector4D& direction,
                                  Triangle& out) {
    if (shape == nullptr) return false;
    const Matrix4D* inverse = inversePlacement();
    if (inverse == nullptr) {
        std::cout << "[Error] shape3D Matrix not invertible ?" << std::endl;
        return false;
    }
    const Vector4D from = *inverse * origin, along = *inverse * direction;
    // The grid only stands in for the plain mesh's own scan.
    const bool grid = pickCellSize > 0.0f && typeid(*shape) == typeid(Shape);
    if (!(grid ? pickThroughGrid(from, along, out) : shape->getIntersectingLine(from, along, out)))
        return false;
    out.transform(getMatrixObject());
    return true;
}

bool Shape3D::make() {
    if (!Object3D::make()) return false;
    if (shape == nullptr || structure == nullptr) return false;
    const size_t count = 3 * shape->triangles.size();
    auto* vertices = new GPattern[count];
    auto* indices = new unsigned int[count];
    textured = !shape->triangles.empty() && isTextured(*shape->triangles.front());
    unsigned int k = 0;
    for (const Triangle* t : shape->triangles) {
        Vector4D normal = t->getNormal();
        normal.normalize3D();
        const int code = t->material != nullptr ? static_cast<int>(t->material->code) : 0;
        // Faces without coordinates keep (0, 0) rather than reading what is not there.
        auto* mapped = textured ? dynamic_cast<const TriangleTextured*>(t) : nullptr;
        for (int j = 0; j < 3; ++j, ++k) {
            vertices[k].setPoint(*t->points[j]);
            vertices[k].setNormal(normal);
            vertices[k].setMaterialCode(code);
            if (mapped != nullptr && mapped->mapCoords[j] != nullptr)
                vertices[k].setUV(mapped->mapCoords[j]->x, mapped->mapCoords[j]->y);
            indices[k] = k;
        }
    }
    return structure->make(vertices, static_cast<int>(count), indices, static_cast<int>(count));
}

bool Shape3D::triangleVertices(int i, const Triangle&, unsigned int out[3]) const {
    for (unsigned int j = 0; j < 3; ++j) out[j] = 3 * static_cast<unsigned int>(i) + j;
    return true;
}

bool Shape3D::reorganize(const Matrix4D& view) {
    if (shape == nullptr || structure == nullptr) return false;
    const size_t count = 3 * shape->triangles.size();
    unsigned int* target = structure->getIndices();
    // The index array must be the one make() built for this mesh.
    if (target == nullptr || static_cast<size_t>(structure->getIndexCount()) != count) return false;

    const Matrix4D toEye = view * getMatrixObject();
    std::vector<const Triangle*> faces(shape->triangles.begin(), shape->triangles.end());
    for (size_t i = 0; i < faces.size(); ++i) {
        const Vector4D center = toEye * faces[i]->getIsoBaryCenter();
        indexes.push_back({static_cast<int>(i), center.norm3D()});
    }
    indexes.sort(compareIndexes);  // stable: equal distances keep list order

    std::vector<unsigned int> order(count);
    size_t k = 0;
    bool known = true;
    for (const Index& entry : indexes) {
        known = known && triangleVertices(entry.triangle, *faces[entry.triangle], &order[3 * k]);
        ++k;
    }
    indexes.clear();
    if (!known) return false;
    std::copy(order.begin(), order.end(), target);
    return structure->reorganize();
}

bool Shape3D::save(std::ostream& os) const {
    if (shape == nullptr) {
        std::cout << "[ERROR] Shape3D without shape not saved" << std::endl;
        return false;
    }
    if (!Object3D::save(os)) return false;
    os << name << std::endl;
    return shape->save(os);
}

bool Shape3D::load(std::istream& is) {
    if (!Object3D::load(is)) return false;
    if (streamFailed(is)) {
        std::cout << "[ERROR] loading Shape3D - stream from Object3D" << std::endl;
        return false;
    }
    is >> name;
    if (streamFailed(is)) {
        std::cout << "[ERROR] loading Shape3D - stream for Name" << std::endl;
        return false;
    }
    std::string meshClass;
    is >> meshClass;
    if (streamFailed(is)) {
        std::cout << "[ERROR] loading Shape3D - stream for className" << std::endl;
        return false;
    }
    if (meshClass != Shape::getClassName()) {
        std::cout << "[ERROR] inconsistency for class in load shape inside shape3D" << std::endl;
        return false;
    }
    // Read aside, so the mesh is replaced rather than extended, and kept when the text is bad.
    auto* loaded = new Shape();
    if (!loaded->load(is)) {
        delete loaded;
        std::cout << "[ERROR] load shape failed inside shape3D" << std::endl;
        return false;
    }
    if (streamFailed(is)) {
        delete loaded;
        std::cout << "[ERROR] loading Shape3D - stream for Shape" << std::endl;
        return false;
    }
    if (!setShape(loaded)) {
        std::cout << "[ERROR] " << getInstanceClassName() << " does not take a mesh of class "
                  << meshClass << std::endl;
        delete loaded;
        return false;
    }
    return true;
}

}  // namespace velmur
