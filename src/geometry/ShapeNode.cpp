/*
 * Keeps one shared point's triangle list for ShapeIndexed: it admits only triangles touching the
 * point, hands them to another node when the point is collapsed, derives a vertex normal, and
 * finds the nearest other corner, which is the collapse target.
 */
#include "geometry/ShapeNode.h"

#include <algorithm>
#include <iostream>

#include "geometry/Triangle.h"

namespace velmur {

const char* ShapeNode::className = "ShapeNode";

bool ShapeNode::addTriangle(Triangle* t) {
    if (!t) {
        std::cout << "[Warning] Null triangle added to shapenode !" << std::endl;
        return false;
    }
    // The corner test is by value, not by address.
    if (!t->hasPoint(*center)) {
        std::cout << "[Warning] attempt to add not related triangle to shapenode !" << std::endl;
        return false;
    }
    triangles.push_back(t);
    return true;
}

bool ShapeNode::hasTriangle(const Triangle& t) const {
    return std::any_of(triangles.begin(), triangles.end(),
                       [&](const Triangle* u) { return *u == t; });
}

Triangle* ShapeNode::hasLastTriangle() {
    return triangles.size() == 1 ? triangles.front() : nullptr;
}

bool ShapeNode::removeTriangle(Triangle* t) {
    // Every entry holding t is dropped; the result is always true.
    triangles.remove(t);
    return true;
}

bool ShapeNode::replaceCenter(Vector4D* p, ShapeNode* node) {
    bool ok = true;
    // Every triangle is relinked even after a failure; ok reports whether any relink failed.
    for (Triangle* t : triangles) {
        ok = t->replaceLinked(center, p) && ok;
        // A triangle that collapsed is not handed over; it stays in this list.
        if (t->isTriangle()) node->addTriangle(t);
    }
    return ok;
}

void ShapeNode::computeNormal() {
    // A stored normal at this point, taken from the first triangle, wins over the computed one.
    if (!triangles.empty() && triangles.front()->hasNormals()) {
        if (const Vector4D* own = triangles.front()->getNormal(*center)) {
            normal = *own;
            return;
        }
    }
    // Face normals are made unit length before summing, so large and small faces weigh the same.
    Vector4D sum;
    for (const Triangle* t : triangles) {
        Vector4D face = t->getNormal();
        face.normalize3D();
        sum += face;
    }
    sum.normalize3D();
    sum.w = 0.0f;
    normal = sum;
}

Vector4D* ShapeNode::getMinDistancePointExcluded(Vector4D* p, float& d) {
    Vector4D* nearest = nullptr;
    d = -1.0f;
    for (Triangle* t : triangles) {
        Vector4D* candidate = t->getNearestExcluded(p);
        if (!candidate) continue;
        float distance = p->distance3D(*candidate);
        // The first candidate is always taken, since d starts at −1.
        if (!nearest || distance < d) {
            nearest = candidate;
            d = distance;
        }
    }
    return nearest;
}

}  // namespace velmur
