#include "scene/ComponentIndex.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/Triangle.h"
#include "scene/IObject3D.h"

namespace velmur {

ComponentIndex::~ComponentIndex() = default;

bool ComponentIndex::build(std::vector<Entry> components) {
    entries = std::move(components);
    std::vector<Vector4D> lows, highs;
    lows.reserve(entries.size());
    highs.reserve(entries.size());
    float largest = 0.0f;
    for (const Entry& e : entries) {
        lows.push_back(e.low);
        highs.push_back(e.high);
        largest = std::max({largest, e.high.x - e.low.x, e.high.y - e.low.y, e.high.z - e.low.z});
    }
    // Cells the size of the largest box: a box lies in at most two cells along each axis.
    const bool built = grid.build(lows, highs, largest > 0.0f ? largest : 1.0f,
                                  std::max<size_t>(64, 8 * entries.size()));
    if (!built) entries.clear();
    ranks.clear();
    for (size_t rank = 0; rank < entries.size(); ++rank)
        ranks.emplace(entries[rank].component, rank);
    return built;
}

size_t ComponentIndex::rankOf(const IObject3D* component) const {
    auto found = ranks.find(component);
    return found == ranks.end() ? notFiled : found->second;
}

bool ComponentIndex::refile(size_t rank, const Vector4D& low, const Vector4D& high) {
    Entry& entry = entries[rank];
    if (!grid.canRefile(entry.low, entry.high, low, high)) return false;
    entry.low = low;
    entry.high = high;
    return true;
}

bool ComponentIndex::update(std::vector<Entry> components) {
    bool refiled = !entries.empty() && components.size() == entries.size();
    for (size_t k = 0; refiled && k < components.size(); ++k) {
        const Entry &now = components[k], &before = entries[k];
        refiled = now.component == before.component &&
                  grid.canRefile(before.low, before.high, now.low, now.high);
    }
    if (!refiled) return build(std::move(components));
    entries = std::move(components);
    return true;
}

float ComponentIndex::distanceToBox(const Vector4D& origin, size_t rank) const {
    const Entry& e = entries[rank];
    const float dx = std::max({e.low.x - origin.x, 0.0f, origin.x - e.high.x});
    const float dy = std::max({e.low.y - origin.y, 0.0f, origin.y - e.high.y});
    const float dz = std::max({e.low.z - origin.z, 0.0f, origin.z - e.high.z});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// A face crossed by the line lies in its component's box, so a component met first in a cell
// entered at t has its faces' centres no nearer than t × |direction| minus the largest box
// diagonal; and none nearer than its box. The components of a cell are asked nearest box first:
// once one is hit, those whose box lies beyond the face found are not asked at all (a cell holds
// the clusters above and below a surface alike).
bool ComponentIndex::pick(const Vector4D& origin, const Vector4D& direction, Triangle& out) {
    const float length = direction.norm3D();
    const float reach = grid.getReach() + grid.getMargin();
    bool hit = false;
    size_t bestRank = 0;
    float best = 0.0f;
    if (!face) face = std::make_unique<Triangle>();
    auto askCandidates = [&] {
        std::sort(candidates.begin(), candidates.end());
        for (const auto& [boxDistance, rank] : candidates) {
            if (hit && boxDistance - grid.getMargin() > best) break;
            if (!entries[rank].component->getIntersectingLine(origin, direction, *face)) continue;
            const float distance = origin.distance3D(face->getIsoBaryCenter());
            if (!hit || distance < best || (distance == best && rank < bestRank)) {
                out = *face;
                best = distance;
                bestRank = rank;
                hit = true;
            }
        }
        candidates.clear();
    };
    candidates.clear();
    grid.walk(
        origin, direction, -std::numeric_limits<float>::infinity(),
        [&](float enter) {
            askCandidates();
            return hit && enter > 0.0f && enter * length - reach > best;
        },
        [&](unsigned int rank) { candidates.emplace_back(distanceToBox(origin, rank), rank); });
    askCandidates();
    return hit;
}

}  // namespace velmur
