/*
 * Turns an indexed mesh into a shared-vertex draw buffer. make() numbers the mesh's nodes, writes
 * one vertex per node with that node's normal, then three indices per triangle, looked up through
 * triangleVertices. setShape keeps shapeIndexed and the base class's shape pointing at the same
 * mesh, and the factory registers create and createCopy for serialization.
 */
#include "scene/ShapeIndexed3D.h"

#include <cstring>
#include <iostream>

#include "geometry/ShapeIndexed.h"
#include "render/GLBaseStructure.h"
#include "render/GPattern.h"

namespace velmur {

const char* ShapeIndexed3D::className = "ShapeIndexed3D";
IFactory ShapeIndexed3D::factory(ShapeIndexed3D::className, &ShapeIndexed3D::create,
                                 &ShapeIndexed3D::createCopy);

namespace {

// An exact class-name match, not a type test: a mesh that reports any other class name is refused.
bool isIndexedMesh(const Shape& s) {
    return std::strcmp(s.getInstanceClassName(), ShapeIndexed::getClassName()) == 0;
}

void reportInconsistency() {
    std::cout << "[Error] indexes not consistent in ShapeIndexed3D" << std::endl;
}

}  // namespace

ISerializable* ShapeIndexed3D::create() { return new ShapeIndexed3D(); }

ISerializable* ShapeIndexed3D::createCopy(const ISerializable& source) {
    auto* object = dynamic_cast<const ShapeIndexed3D*>(&source);
    return object != nullptr ? new ShapeIndexed3D(*object) : nullptr;
}

ShapeIndexed3D::ShapeIndexed3D(ShapeIndexed* s) {
    if (s != nullptr && isIndexedMesh(*s)) setShape(s);
}

// Copies only the Object3D state, then installs a fresh ShapeIndexed built from the source's mesh,
// so the two objects never share a mesh.
ShapeIndexed3D::ShapeIndexed3D(const ShapeIndexed3D& other)
    : Shape3D(static_cast<const Object3D&>(other)) {
    name = other.name;
    if (other.shapeIndexed != nullptr) setShape(new ShapeIndexed(*other.shapeIndexed, 1.0f));
}

ShapeIndexed3D::~ShapeIndexed3D() = default;

void ShapeIndexed3D::dump() const {
    IObject3D::dump();
    if (shapeIndexed != nullptr) shapeIndexed->dump();
}

// A refused mesh returns false before either pointer changes, so the current mesh stays installed.
bool ShapeIndexed3D::setShape(Shape* s) {
    if (s == nullptr) {
        shapeIndexed = nullptr;
        return Shape3D::setShape(nullptr);
    }
    if (!isIndexedMesh(*s)) return false;
    shapeIndexed = static_cast<ShapeIndexed*>(s);
    return Shape3D::setShape(s);
}

// The matching triangles are moved into a temporary plain Shape, then re-added one by one to a new
// indexed mesh.
void ShapeIndexed3D::drainShapeOfMaterial(Shape* src, const Material* m) {
    Shape drained;
    drained.drainShapeOfMaterial(src, m);
    auto* mesh = new ShapeIndexed();
    // One by one through the indexed insertion, which links the corners to shared nodes.
    for (Triangle* t : drained.triangles) mesh->addTriangle(t);
    // The triangles now belong to mesh, so drained's list is emptied before drained goes out of
    // scope.
    drained.triangles.clear();
    setShape(mesh);
}

bool ShapeIndexed3D::reduceDetail(float factor) {
    return shapeIndexed != nullptr && shapeIndexed->reduceDetail(factor);
}

bool ShapeIndexed3D::make() {
    if (!Object3D::make()) return false;
    if (shapeIndexed == nullptr) {
        std::cout << "[Error] shapeIndexed is not defined in ShapeIndexed3D" << std::endl;
        return false;
    }
    if (structure == nullptr) return false;
    // Node indexes must be computed before they are read below.
    shapeIndexed->computeIndexes();
    const size_t nodeCount = shapeIndexed->nodes.size();
    auto* vertices = new GPattern[nodeCount];
    int position = 0;
    for (const auto& [point, node] : shapeIndexed->nodes) {
        // Assumes the node map's iteration order matches the computed indexes. A mismatch is only
        // reported; the vertex is still stored at position.
        if (node->index != position) reportInconsistency();
        vertices[position].setPoint(*point);
        vertices[position].setNormal(node->normal);
        ++position;
    }
    // For example, two triangles sharing an edge give 4 nodes, so 4 vertices, and 6 indices.
    const size_t indexCount = 3 * shapeIndexed->triangles.size();
    auto* indices = new unsigned int[indexCount];
    int i = 0;
    for (const Triangle* t : shapeIndexed->triangles) {
        // A corner without a node would index outside the vertex buffer: it takes vertex 0.
        if (!triangleVertices(i, *t, &indices[3 * i])) {
            reportInconsistency();
            for (int j = 0; j < 3; ++j) indices[3 * i + j] = 0;
        }
        ++i;
    }
    return structure->make(vertices, static_cast<int>(nodeCount), indices,
                           static_cast<int>(indexCount));
}

// The triangle number is unused: each corner is looked up by its point in the node map, and its
// index must lie in [0, nodes.size()).
bool ShapeIndexed3D::triangleVertices(int, const Triangle& t, unsigned int out[3]) const {
    // Node numbers are those of the last make() only while the mesh has not changed since.
    if (shapeIndexed == nullptr || !shapeIndexed->indexesComputed) return false;
    const auto& nodes = shapeIndexed->nodes;
    for (int j = 0; j < 3; ++j) {
        auto found = nodes.find(t.points[j]);
        if (found == nodes.end()) return false;
        const int index = found->second->index;
        if (index < 0 || static_cast<size_t>(index) >= nodes.size()) return false;
        out[j] = static_cast<unsigned int>(index);
    }
    return true;
}

}  // namespace velmur
