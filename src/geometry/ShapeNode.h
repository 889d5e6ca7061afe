#pragma once

#include <list>

#include "core/Object.h"
#include "math/Vector4D.h"

namespace velmur {

class Triangle;

// One shared point of an indexed mesh and the triangles that meet there. The point is owned by
// the indexed mesh, the triangles by the mesh's triangle list.
class ShapeNode : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    explicit ShapeNode(Vector4D* center = nullptr) : center(center) {}

    // Refuses (with a warning) a null triangle or one without a corner at the node's point.
    bool addTriangle(Triangle* t);
    bool hasTriangle(const Triangle& t) const;
    // The only triangle when exactly one is listed.
    Triangle* hasLastTriangle();
    // Removes every entry holding t.
    bool removeTriangle(Triangle* t);
    bool isEmpty() const { return triangles.empty(); }
    // Relinks every listed triangle from this node's point to p; the triangles that stay proper
    // triangles join node.
    bool replaceCenter(Vector4D* p, ShapeNode* node);
    void computeNormal();
    // The corner nearest to p, not equal to p, among the listed triangles; d is its distance, or
    // -1 when there is none.
    Vector4D* getMinDistancePointExcluded(Vector4D* p, float& d);

    std::list<Triangle*> triangles;
    Vector4D normal;
    Vector4D* center;
    int index = 0;
};

}  // namespace velmur
