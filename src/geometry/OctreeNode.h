#pragma once

#include <list>
#include <vector>

#include "math/Vector4D.h"

namespace velmur {

// One key and its value; child i holds the keys p with
// (p.x > key.x) + 2 (p.y > key.y) + 4 (p.z > key.z) = i. Children are owned.
//
// Sorted input makes the tree as deep as the number of keys, so every walk here is a loop or an
// explicit stack, never a recursion per level.
template <typename T>
class OctreeNode {
public:
    OctreeNode(const Vector4D& key, const T& value) : key(key), value(value) {}
    OctreeNode(const OctreeNode&) = delete;
    OctreeNode& operator=(const OctreeNode&) = delete;
    virtual ~OctreeNode() { clear(); }

    // True when an equal key was there already (its value is replaced).
    virtual bool add(const Vector4D& k, const T& v) {
        OctreeNode* node = this;
        for (;;) {
            if (k == node->key) {
                node->value = v;
                return true;
            }
            OctreeNode*& child = node->children[slot(k, node->key)];
            if (!child) {
                child = new OctreeNode(k, v);
                return false;
            }
            node = child;
        }
    }

    // Keys are never removed one by one.
    virtual bool remove(const Vector4D&) { return false; }

    // Deletes every descendant, children before their parent.
    virtual void clear() {
        std::vector<OctreeNode*> all;
        for (OctreeNode*& child : children) {
            if (child) all.push_back(child);
            child = nullptr;
        }
        for (size_t i = 0; i < all.size(); ++i) {
            for (OctreeNode*& child : all[i]->children) {
                if (child) all.push_back(child);
                child = nullptr;
            }
        }
        for (auto it = all.rbegin(); it != all.rend(); ++it) delete *it;
    }

    virtual bool get(const Vector4D& k, T& out) {
        OctreeNode* node = find(k);
        if (!node) return false;
        out = node->value;
        return true;
    }

    virtual bool get(const Vector4D& k, T& out) const {
        return const_cast<OctreeNode*>(this)->get(k, out);
    }

    // Appends every value, a node before its children, children in index order.
    virtual void getList(std::list<T>& out) {
        std::vector<OctreeNode*> pending{this};
        while (!pending.empty()) {
            OctreeNode* node = pending.back();
            pending.pop_back();
            out.push_back(node->value);
            for (int i = 7; i >= 0; --i)
                if (node->children[i]) pending.push_back(node->children[i]);
        }
    }

    static int slot(const Vector4D& k, const Vector4D& at) {
        return (k.x > at.x ? 1 : 0) + (k.y > at.y ? 2 : 0) + (k.z > at.z ? 4 : 0);
    }

    Vector4D key;
    T value;
    OctreeNode* children[8] = {nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, nullptr};

private:
    OctreeNode* find(const Vector4D& k) {
        OctreeNode* node = this;
        while (node && !(k == node->key)) node = node->children[slot(k, node->key)];
        return node;
    }
};

}  // namespace velmur
