/*
 * Implements the indexed mesh: addTriangle links each corner to the node of an equal point found
 * through the octree, and the unlink and detach hooks undo those links whenever a triangle leaves,
 * so the nodes, the address-ordered node map and the triangle list stay in step. Removing nodes or
 * moving points only marks the octree stale, and refreshOctree rebuilds it before the next lookup
 * by value. reduceDetail samples nodes, picks the one whose nearest other corner is closest, and
 * collapses it onto that corner, deleting the triangles that degenerate. computeIndexes caches
 * numbering and normals until a change clears indexesComputed.
 */
#include "geometry/ShapeIndexed.h"

#include <algorithm>
#include <iostream>

#include "geometry/Triangle.h"
#include "math/Random.h"

namespace velmur {

const char* ShapeIndexed::className = "ShapeIndexed";

ShapeIndexed::ShapeIndexed(const Shape& s, float f) {
    copyTriangles(s.triangles);
    (void)reduceDetail(f);
}

ShapeIndexed::ShapeIndexed(const ShapeIndexed& other)
    : Shape(), mergeToMiddle(other.mergeToMiddle) {
    copyTriangles(other.triangles);
}

ShapeIndexed& ShapeIndexed::operator=(const ShapeIndexed& other) {
    if (this == &other) return *this;
    Shape::operator=(other);
    mergeToMiddle = other.mergeToMiddle;
    return *this;
}

// Frees every node and the point it owns; the triangle list itself is left to the base destructor.
ShapeIndexed::~ShapeIndexed() { deleteNodes(); }

void ShapeIndexed::dump() const {
    Shape::dump();
    std::cout << "Nbre of points in ShapeIndexed: " << nodes.size() << std::endl;
}

bool ShapeIndexed::hasTriangle(const Triangle& t) const {
    // A stale octree may still hold moved or freed points, so a linear search of the list is used
    // instead.
    if (octreeStale) return Shape::hasTriangle(t);
    for (const Vector4D* corner : t.points) {
        ShapeNode* node = nullptr;
        if (octree.get(*corner, node) && node->hasTriangle(t)) return true;
    }
    return false;
}

void ShapeIndexed::addTriangle(Triangle* t) {
    indexesComputed = false;
    // A triangle that does not own its points gets copies here, so every corner below is a fresh
    // point this mesh may keep or delete.
    if (!t->ownership) {
        // Links into another mesh: take copies, those points are not ours to delete.
        for (auto& p : t->points) p = new Vector4D(*p);
    }
    // From here on the corners are node points, owned by the nodes, not by the triangle.
    t->ownership = false;
    // Lookups by value must see current positions and no freed points.
    refreshOctree();
    for (auto& corner : t->points) {
        Vector4D* own = corner;
        ShapeNode* node = nullptr;
        // An equal point already has a node: the corner is relinked to that node's point and the
        // fresh copy is freed.
        if (octree.get(*own, node)) {
            corner = node->center;
            delete own;
        } else {
            node = new ShapeNode(own);
            nodes[own] = node;
            octree.add(*own, node);
            // A freed address may come back from the allocator: it is a live point again.
            if (!removedPoints.empty()) removedPoints.remove(own);
        }
        node->addTriangle(t);
    }
    Shape::addTriangle(t);
}

// Corners whose point is not a node key are skipped; a node left without triangles goes away
// together with its point.
void ShapeIndexed::unlinkTriangle(Triangle* t) {
    indexesComputed = false;
    for (Vector4D* corner : t->points) {
        auto entry = nodes.find(corner);
        if (entry == nodes.end()) continue;
        ShapeNode* node = entry->second;
        node->removeTriangle(t);
        if (node->isEmpty()) (void)removeNode(node);
    }
}

void ShapeIndexed::detachTriangle(Triangle* t) {
    // The values are read before unlinking, because unlinking can delete the very node points t
    // links to.
    const Vector4D values[3] = {*t->points[0], *t->points[1], *t->points[2]};
    unlinkTriangle(t);
    // An owning triangle never linked to node points, so it keeps its own.
    if (t->ownership) return;
    for (int i = 0; i < 3; ++i) t->points[i] = new Vector4D(values[i]);
    t->ownership = true;
}

void ShapeIndexed::unlinkAllTriangles() { deleteNodes(); }

// Deletes every node point, so triangles still linked to them must be deleted or given copies
// first, as releasePointsIndex does.
void ShapeIndexed::deleteNodes() {
    for (auto& [point, node] : nodes) {
        delete point;
        delete node;
    }
    nodes.clear();
    octree.clear();
    // The octree is now empty, hence nothing in it can be stale.
    octreeStale = false;
    removedPoints.clear();
    indexesComputed = false;
}

void ShapeIndexed::releasePointsIndex() {
    for (Triangle* t : triangles) {
        if (t->ownership) continue;
        // Copies are taken before deleteNodes frees the points they are copied from.
        for (auto& p : t->points) p = new Vector4D(*p);
        t->ownership = true;
    }
    deleteNodes();
}

void ShapeIndexed::deleteTriangle(Triangle* t) {
    // Unlinking comes first, while t's corners still address their nodes.
    unlinkTriangle(t);
    auto found = std::find(triangles.begin(), triangles.end(), t);
    if (found != triangles.end()) triangles.erase(found);
    delete t;
}

void ShapeIndexed::refreshOctree() {
    if (!octreeStale) return;
    octree.clear();
    for (auto& [point, node] : nodes) octree.add(*point, node);
    octreeStale = false;
}

ShapeNode* ShapeIndexed::getNode(const Vector4D& p) {
    refreshOctree();
    ShapeNode* node = nullptr;
    return octree.get(p, node) ? node : nullptr;
}

void ShapeIndexed::transform(const Matrix4D& m) {
    // Each shared point is moved once here; moving it per triangle would transform it once for
    // every triangle meeting there.
    for (auto& [point, node] : nodes) *point = m * *point;
    for (Triangle* t : triangles) {
        if (t->ownership) {
            t->transform(m);
            continue;
        }
        // Linked triangles have their points moved already, so only their normals are turned and
        // renormalised.
        for (Vector4D* n : t->normals) {
            if (!n) continue;
            *n = m * *n;
            n->normalize3D();
        }
    }
    // Positions changed under the octree's keys; with no nodes there is nothing indexed.
    if (!nodes.empty()) octreeStale = true;
    indexesComputed = false;
}

bool ShapeIndexed::getLimits(Vector4D& min, Vector4D& max) const {
    // The bounds come from the node points alone, so triangles that own their points are not
    // counted.
    if (nodes.empty()) return false;
    min = *nodes.begin()->first;
    max = min;
    for (const auto& [point, node] : nodes) {
        min.minimize(*point);
        max.maximize(*point);
    }
    min.w = 1.0f;
    max.w = 1.0f;
    return true;
}

bool ShapeIndexed::getMinPointY(Vector4D& out) const {
    if (nodes.empty()) return false;
    // The map is ordered by address: ties on y go to the lowest x, then z, so that the same mesh
    // always gives the same point.
    auto lower = [](const Vector4D& a, const Vector4D& b) {
        if (a.y != b.y) return a.y < b.y;
        if (a.x != b.x) return a.x < b.x;
        return a.z < b.z;
    };
    out = *nodes.begin()->first;
    for (const auto& [point, node] : nodes)
        if (lower(*point, out)) out = *point;
    out.w = 1.0f;
    return true;
}

void ShapeIndexed::computeIndexes() {
    if (indexesComputed) return;
    int index = 0;
    for (auto& [point, node] : nodes) {
        // Indices run 0 to size−1 in address order of the points.
        node->index = index++;
        node->computeNormal();
    }
    indexesComputed = true;
}

bool ShapeIndexed::isRemoved(const Vector4D* p) const {
    // Only addresses are compared; the points listed here have been freed and are never
    // dereferenced.
    return std::find(removedPoints.begin(), removedPoints.end(), p) != removedPoints.end();
}

void ShapeIndexed::moveIteratorAtDistance(NodeMap::iterator& it, int step) {
    if (step < 0) {
        std::cout << "[Error] step<0 in iterator move for Shape Indexed" << std::endl;
        return;
    }
    if (nodes.empty()) return;
    // The step is taken modulo the node count, and end wraps to begin: with 5 nodes a step of 7
    // makes 2 moves.
    const size_t moves = static_cast<size_t>(step) % nodes.size();
    for (size_t i = 0; i < moves; ++i) {
        if (it == nodes.end() || ++it == nodes.end()) it = nodes.begin();
    }
}

Vector4D* ShapeIndexed::chooseMinDeviationPoint() {
    const size_t count = nodes.size();
    if (count < 1) return nullptr;
    // With fewer than 10 nodes, spread is 0 and every node is sampled once by single steps;
    // otherwise ten samples each hop forward a random distance of at least one.
    const size_t spread = count / 10;
    const size_t samples = spread ? 10 : count;
    auto it = nodes.begin();
    Vector4D* chosen = nullptr;
    float best = 0.0f;
    for (size_t k = 0; k < samples; ++k) {
        int r =
            spread ? static_cast<int>(Random::aleaFloatZeroRange(static_cast<float>(spread))) : 0;
        moveIteratorAtDistance(it, r > 0 ? r : 1);
        float d = 0.0f;
        it->second->getMinDistancePointExcluded(it->second->center, d);
        // The first sample is always taken, whatever its distance.
        if (!chosen || d < best) {
            chosen = it->second->center;
            best = d;
        }
    }
    return chosen;
}

bool ShapeIndexed::removePointRaw(Vector4D* p) {
    if (isRemoved(p)) {
        std::cout << "[information]the point has already been removed !" << std::endl;
        return false;
    }
    auto entry = nodes.find(p);
    if (entry == nodes.end()) {
        std::cout << "[Warning] attempt to remove not referenced point for ShapeIndexed !"
                  << std::endl;
        return false;
    }
    ShapeNode* node = entry->second;
    float d = 0.0f;
    // The collapse target is the nearest other corner among the triangles meeting at p.
    Vector4D* q = node->getMinDistancePointExcluded(p, d);
    if (!q) {
        std::cout << "[Error] no nearest border point !" << std::endl;
        return false;
    }
    auto target = nodes.find(q);
    if (target == nodes.end()) {
        std::cout << "[Error] nearest border point not referenced in ShapeIndexed !" << std::endl;
        return false;
    }
    // Triangles move from p to q; those that stay proper join q's node, collapsed ones stay listed
    // here for removeNode to delete.
    bool ok = node->replaceCenter(q, target->second);
    // This reads p before removeNode frees it, so the order of these steps matters.
    if (mergeToMiddle) *q = (*q + *p) * 0.5f;
    // q may have moved and p is about to vanish, so the octree no longer matches the nodes.
    octreeStale = true;
    // removeNode runs even when the relink failed.
    ok = removeNode(node) && ok;
    removedPoints.push_back(p);
    return ok;
}

bool ShapeIndexed::removeNode(ShapeNode* n) {
    auto entry = nodes.find(n->center);
    if (entry == nodes.end()) {
        std::cout << "[Error] node point being removed not consistent for ShapeIndexed !"
                  << std::endl;
        return false;
    }
    // The map entry goes first, so the unlink inside deleteTriangle no longer finds this node.
    nodes.erase(entry);
    octreeStale = true;
    indexesComputed = false;
    while (!n->triangles.empty()) {
        Triangle* t = n->triangles.front();
        // Taking the front off before deleting makes each pass shrink the list, so the loop ends.
        n->removeTriangle(t);
        // A proper triangle lives on in another node; a collapsed one goes.
        if (!t->isTriangle()) deleteTriangle(t);
    }
    delete n->center;
    delete n;
    return true;
}

bool ShapeIndexed::reduceDetail(float f) {
    if (!(f > 0.0f && f < 1.0f)) return false;
    const size_t count = nodes.size();
    // For example, 100 nodes and f = 0.3 give a target of 30, so about 70 collapses; f = 0.005
    // gives 0 and nothing is done.
    const size_t target = static_cast<size_t>(f * static_cast<float>(count));
    if (target == 0 || target >= count) return false;
    int failures = 0;
    // Each successful collapse removes p's node, and neighbours left empty may go with it.
    while (nodes.size() > target) {
        Vector4D* p = chooseMinDeviationPoint();
        if (!p) {
            std::cout << "[Warning] minimal deviation point could not be found in ShapeIndexed ! "
                         "Detail reduction aborted"
                      << std::endl;
            return false;
        }
        if (removePointRaw(p)) {
            failures = 0;
            continue;
        }
        std::cout << "[Warning] minimal deviation point could not be removed in ShapeIndexed !"
                  << std::endl;
        // The sampling may pick the same unremovable point forever (an isolated degenerate
        // face on a small mesh): give up after a bounded run of failures.
        if (++failures >= maxRemovalFailures) {
            std::cout << "[Warning] minimal deviation point could not be found in ShapeIndexed ! "
                         "Detail reduction aborted"
                      << std::endl;
            return false;
        }
    }
    return true;
}

}  // namespace velmur
