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
#include "geometry/SquareMerger.h"
#include "geometry/TriangleTextured.h"
#include "render/GLBaseStructure.h"
#include "render/GPattern.h"
#include "scene/BoxGrid.h"

namespace velmur {

const char* Shape3D::className = "Shape3D";
const char* Shape3D::defaultName = "DEFAULT";
IFactory Shape3D::factory(Shape3D::className, &Shape3D::create, &Shape3D::createCopy);

namespace {

bool streamFailed(const std::ios& stream) { return stream.fail() || stream.bad(); }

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

// The faces of the mesh filed by the cells of a grid, by their rank in the mesh's list. A fuse
// takes faces out and appends others after every face there was: the faces taken out are left
// in their cells as gaps, and those appended are filed in a second, small grid, ranked after the
// first. Ranks then keep the mesh's order, so that ties are settled as by a grid built anew.
struct Shape3D::PickGrid {
    struct Filed {
        std::vector<const Triangle*> faces;  // null: taken out of the mesh
        std::vector<Vector4D> lows, highs;
        BoxGrid grid;

        // Not many more cells than faces: a mesh much larger than its cells gets larger cells.
        bool build(float cellEdge) {
            return grid.build(lows, highs, cellEdge, std::max<size_t>(4096, 8 * faces.size()));
        }
        void add(const Triangle* t) {
            faces.push_back(t);
            lows.emplace_back();
            highs.emplace_back();
            t->getLimits(lows.back(), highs.back());
        }
    };
    Filed filed, appended;
    size_t gaps = 0;
    float cellEdge = 1.0f;

    // False when the mesh's coordinates are not all finite: the plain scan answers then.
    bool build(const Shape& shape, float edge) {
        cellEdge = edge;
        filed.faces.reserve(shape.triangles.size());
        filed.lows.reserve(shape.triangles.size());
        filed.highs.reserve(shape.triangles.size());
        for (const Triangle* t : shape.triangles) filed.add(t);
        return filed.build(cellEdge) && appended.build(cellEdge);
    }

    // False when the grid is better built anew: it has too many gaps or appended faces, a face
    // taken out was not found, or a new face is not finite.
    bool follow(const Shape::FaceChanges& changes) {
        for (const auto& face : changes.removed) {
            if (!takeOut(*face)) return false;
        }
        for (const Triangle* t : changes.added) appended.add(t);
        if (2 * gaps > filed.faces.size() ||
            appended.faces.size() > std::max<size_t>(64, filed.faces.size() / 4))
            return false;
        return appended.build(cellEdge);
    }

    bool takeOut(const Triangle& face) {
        auto& late = appended.faces;
        auto at = std::find(late.begin(), late.end(), &face);
        if (at != late.end()) {
            const auto rank = at - late.begin();
            late.erase(at);
            appended.lows.erase(appended.lows.begin() + rank);
            appended.highs.erase(appended.highs.begin() + rank);
            return true;
        }
        Vector4D low, high;
        face.getLimits(low, high);
        bool found = false;
        filed.grid.forEachFiled(low, high, [&](unsigned int rank) {
            if (filed.faces[rank] != &face) return;
            filed.faces[rank] = nullptr;
            found = true;
        });
        if (found) ++gaps;
        return found;
    }

    // The box of every face, in the mesh's order; false when there is none.
    bool limits(Vector4D& min, Vector4D& max) const {
        bool any = false;
        for (const Filed* part : {&filed, &appended}) {
            for (size_t k = 0; k < part->faces.size(); ++k) {
                if (part->faces[k] == nullptr) continue;
                if (!any) {
                    min = part->lows[k];
                    max = part->highs[k];
                    any = true;
                }
                min.minimize(part->lows[k]);
                max.maximize(part->highs[k]);
            }
        }
        if (!any) return false;
        min.w = 1.0f;
        max.w = 1.0f;
        return true;
    }

    // The face Shape::getIntersectingLine would give for this ray (object space): nearest centre
    // among the front faces the line crosses with their centre ahead, the first in list order
    // among equals. Cells are walked along the line from where a face crossed behind the origin
    // could still have its centre ahead, and the walk stops once no face crossed further on can
    // be nearer than the best one.
    const Triangle* pick(const Vector4D& origin, const Vector4D& direction) {
        const float length = direction.norm3D();
        const Triangle* best = nullptr;
        size_t bestRank = 0;
        float bestDistance = 0.0f;
        size_t firstRank = 0;
        for (Filed* part : {&filed, &appended}) {
            const float reach = part->grid.getReach() + part->grid.getMargin();
            part->grid.walk(
                origin, direction, -reach / length,
                [&](float enter) {
                    return best && enter > 0.0f && enter * length - reach > bestDistance;
                },
                [&](unsigned int k) {
                    const Triangle* t = part->faces[k];
                    if (t == nullptr || !t->isIntersectingLine(origin, direction)) return;
                    const Vector4D toCenter = t->getIsoBaryCenter() - origin;
                    const float distance = toCenter.norm3D();
                    if (toCenter.scal3D(direction) < 0) return;
                    if (direction.scal3D(t->getNormal()) > 0) return;
                    const size_t rank = firstRank + k;
                    if (!best || distance < bestDistance ||
                        (distance == bestDistance && rank < bestRank)) {
                        best = t;
                        bestRank = rank;
                        bestDistance = distance;
                    }
                });
            firstRank += part->faces.size();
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

void Shape3D::facesChanged(Shape::FaceChanges& changes) {
    if (pickGrid && !pickGrid->follow(changes)) pickGrid.reset();
    changes.removed.clear();
    changes.added.clear();
}

void Shape3D::updateLimitsFromPickGrid() {
    if (shape != nullptr && !(pickGrid && pickGrid->limits(limitMin, limitMax)))
        shape->getLimits(limitMin, limitMax);
    computeWorldLimits();
}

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
    textured = !shape->triangles.empty() && isTextured(*shape->triangles.front());
    // Faces that cannot be seen are left out; picking and saving still see them. The vertices
    // are gathered in a buffer kept from make to make, then copied at their exact count.
    static thread_local std::vector<GPattern> drawn;
    static thread_local std::vector<const Triangle*> shown, rest;
    static thread_local std::vector<SquareMerger::Face> merged;
    drawn.clear();
    shown.clear();
    rest.clear();
    merged.clear();
    for (const Triangle* t : shape->triangles)
        if (t->drawn) shown.push_back(t);
    if (mergeCellSize > 0.0f && !textured)
        SquareMerger(mergeCellSize).merge(shown, merged, rest);
    else
        rest.swap(shown);
    for (const Triangle* t : rest) {
        Vector4D normal = t->getNormal();
        normal.normalize3D();
        const int code = t->material != nullptr ? static_cast<int>(t->material->code) : 0;
        // Faces without coordinates keep (0, 0) rather than reading what is not there.
        auto* mapped = textured ? dynamic_cast<const TriangleTextured*>(t) : nullptr;
        for (int j = 0; j < 3; ++j) {
            GPattern& vertex = drawn.emplace_back();
            vertex.setPoint(*t->points[j]);
            vertex.setNormal(normal);
            vertex.setMaterialCode(code);
            if (mapped != nullptr && mapped->mapCoords[j] != nullptr)
                vertex.setUV(mapped->mapCoords[j]->x, mapped->mapCoords[j]->y);
        }
    }
    for (const SquareMerger::Face& face : merged) {
        const int code = face.material != nullptr ? static_cast<int>(face.material->code) : 0;
        for (const Vector4D& point : face.points) {
            GPattern& vertex = drawn.emplace_back();
            vertex.setPoint(point);
            vertex.setNormal(face.normal);
            vertex.setMaterialCode(code);
        }
    }
    const size_t count = drawn.size();
    auto* vertices = new GPattern[count];
    std::copy(drawn.begin(), drawn.end(), vertices);
    auto* indices = new unsigned int[count];
    for (size_t k = 0; k < count; ++k) indices[k] = static_cast<unsigned int>(k);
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

bool Shape3D::save(std::ostream& os) const { return saveHead(os) && shape->save(os); }

bool Shape3D::saveHead(std::ostream& os) const {
    if (shape == nullptr) {
        std::cout << "[ERROR] Shape3D without shape not saved" << std::endl;
        return false;
    }
    if (!Object3D::save(os)) return false;
    os << name << '\n';
    return !os.fail();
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
