#pragma once

#include <list>
#include <map>

#include "geometry/Octree.h"
#include "geometry/Shape.h"
#include "geometry/ShapeNode.h"

namespace velmur {

// A mesh whose triangles share their corners: every distinct point (tolerant equality) is one
// node that owns the point and lists the triangles meeting there, and the triangles link to the
// node points. Points are found by value through a point octree. Detail is reduced by collapsing
// a point onto its nearest neighbour.
class ShapeIndexed : public Shape {
public:
    using NodeMap = std::map<Vector4D*, ShapeNode*>;

    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    ShapeIndexed() = default;
    // Indexes a copy of s, then keeps about the fraction f of its points.
    ShapeIndexed(const Shape& s, float f);
    ShapeIndexed(const ShapeIndexed& other);
    ShapeIndexed& operator=(const ShapeIndexed& other);
    ~ShapeIndexed() override;

    void dump() const override;
    bool hasTriangle(const Triangle& t) const override;
    // Indexed insertion: each corner joins the node of an equal point, or founds a new one.
    void addTriangle(Triangle* t) override;
    void transform(const Matrix4D& m) override;
    bool getLimits(Vector4D& min, Vector4D& max) const override;
    bool getMinPointY(Vector4D& out) const override;

    // Numbers the nodes in map order and computes their normals, once per change.
    void computeIndexes();
    [[nodiscard]] bool reduceDetail(float f);
    Vector4D* chooseMinDeviationPoint();
    [[nodiscard]] bool removePointRaw(Vector4D* p);
    [[nodiscard]] bool removeNode(ShapeNode* n);
    bool isRemoved(const Vector4D* p) const;
    void moveIteratorAtDistance(NodeMap::iterator& it, int step);
    // Turns the mesh back into independent triangles: each gets its own points, nodes go away.
    void releasePointsIndex();
    // The node whose point equals p, or null.
    ShapeNode* getNode(const Vector4D& p);

    NodeMap nodes;
    Octree<ShapeNode*> octree;
    std::list<Vector4D*> removedPoints;
    bool indexesComputed = false;
    bool mergeToMiddle = true;

    // Consecutive failed collapses after which a reduction gives up.
    static constexpr int maxRemovalFailures = 32;

protected:
    // Every path that takes a triangle out (removeTriangle, eraseTriangle, fuse, unfuse, clear)
    // comes through these, so no node ever lists a triangle that left the mesh. A removed
    // triangle leaves with its own copies of its points.
    void unlinkTriangle(Triangle* t) override;
    void detachTriangle(Triangle* t) override;
    void unlinkAllTriangles() override;

private:
    void deleteNodes();
    // Removes t from the list and from its nodes, then deletes it.
    void deleteTriangle(Triangle* t);
    // Brings the octree in line with the nodes after nodes went away or points moved.
    void refreshOctree();

    bool octreeStale = false;
};

}  // namespace velmur
