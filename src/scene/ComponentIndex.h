#pragma once

#include <cstddef>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "math/Vector4D.h"
#include "scene/BoxGrid.h"

namespace velmur {

class IObject3D;
class Triangle;

// A uniform grid over the world boxes of a compound's components. A pick walks the grid along
// the line and asks only the components whose box could hold a nearer face than the best one
// found, instead of every component: with a building of hundreds of clusters, a pick asks one or
// two. The answer is the one the plain scan over the components in their order would give.
class ComponentIndex {
public:
    // A component in the compound's order, with its box in the world frame.
    struct Entry {
        IObject3D* component = nullptr;
        Vector4D low, high;
    };
    static constexpr size_t notFiled = static_cast<size_t>(-1);

    ComponentIndex() = default;
    // The grid and entries are copied; the scratch face is not.
    ComponentIndex(const ComponentIndex& other)
        : entries(other.entries), ranks(other.ranks), grid(other.grid) {}
    ComponentIndex& operator=(const ComponentIndex& other) {
        entries = other.entries;
        ranks = other.ranks;
        grid = other.grid;
        return *this;
    }
    ~ComponentIndex();

    // False when a box is not finite: the caller scans the components itself then.
    bool build(std::vector<Entry> components);
    // The same components with boxes that may have changed: only when a box moved to other
    // cells is the grid built anew.
    bool update(std::vector<Entry> components);
    // The rank a component is filed under, or notFiled.
    size_t rankOf(const IObject3D* component) const;
    // Gives the component of a rank a new box; false, with nothing changed, when the box would
    // lie in other cells than the old one (the index must then be built anew).
    bool refile(size_t rank, const Vector4D& low, const Vector4D& high);
    bool empty() const { return entries.empty(); }
    size_t size() const { return entries.size(); }

    // The face nearest to origin (by face centroid) that a component reports for the line; among
    // equal distances that of the component first in order. False when none is hit.
    bool pick(const Vector4D& origin, const Vector4D& direction, Triangle& out);

private:
    // Distance from origin to the box of entry rank; zero inside it.
    float distanceToBox(const Vector4D& origin, size_t rank) const;

    std::vector<Entry> entries;
    std::unordered_map<const IObject3D*, size_t> ranks;
    BoxGrid grid;
    // Where components report their faces: made once, as a face costs allocations.
    std::unique_ptr<Triangle> face;
    // The components of the cell being walked, with the distance to their box.
    std::vector<std::pair<float, unsigned int>> candidates;
};

}  // namespace velmur
