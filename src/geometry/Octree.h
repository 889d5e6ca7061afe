#pragma once

#include <list>

#include "geometry/OctreeNode.h"
#include "math/Box.h"
#include "math/Vector4D.h"

namespace velmur {

// Maps points (tolerant equality) to values through a point octree: every node holds one key,
// the tree follows the insertion order and is never rebalanced.
template <typename T>
class Octree {
public:
    Octree() = default;
    Octree(const Octree&) = delete;
    Octree& operator=(const Octree&) = delete;
    virtual ~Octree() { clear(); }

    // True when an equal key was there already (its value is replaced).
    virtual bool add(const Vector4D& key, const T& value) {
        if (!root) {
            root = new OctreeNode<T>(key, value);
            return false;
        }
        return root->add(key, value);
    }

    // Keys are never removed one by one: rebuild the tree instead.
    virtual bool remove(const Vector4D&) { return false; }

    virtual void getList(std::list<T>& out) {
        if (root) root->getList(out);
    }

    virtual bool get(const Vector4D& key, T& out) { return root && root->get(key, out); }

    virtual bool get(const Vector4D& key, T& out) const {
        return root && static_cast<const OctreeNode<T>*>(root)->get(key, out);
    }

    virtual void getList(std::list<T>& out, const Vector4D& center, float radius) {
        const Vector4D r(radius, radius, radius, 0.0f);
        getList(out, Box(center - r, center + r));
    }

    // Range queries are not supported: nothing is appended.
    virtual void getList(std::list<T>&, const Box&) {}

    void clear() {
        delete root;
        root = nullptr;
    }

    bool isEmpty() const { return root == nullptr; }

    OctreeNode<T>* root = nullptr;
};

}  // namespace velmur
