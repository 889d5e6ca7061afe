/*
 * Collects the drawn triangles of every avatar's shape and drops pairs of equal triangles facing
 * opposite ways, such as the wall between two touching blocks.
 */
#include "exchange/OuterFaces.h"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>

#include "building/ObjectBuilt.h"
#include "geometry/Triangle.h"
#include "scene/Shape3D.h"

namespace velmur {

std::vector<const Triangle*> outerFaces(const ObjectBuilt& building) {
    std::vector<const Triangle*> faces;
    std::map<std::array<std::tuple<float, float, float>, 3>, size_t> byCorners;
    for (const auto& [key, avatar] : building.avatars) {
        if (avatar == nullptr || avatar->shape == nullptr) continue;
        for (const Triangle* t : avatar->shape->triangles) {
            // Hidden by an equal face across a cluster wall: the mesh may even have dropped it.
            if (!t->drawn) continue;
            std::array<std::tuple<float, float, float>, 3> corners;
            for (int c = 0; c < 3; ++c)
                corners[c] = std::make_tuple(t->points[c]->x, t->points[c]->y, t->points[c]->z);
            // Sorting the corners makes the same triangle match in any corner order.
            std::sort(corners.begin(), corners.end());
            auto [entry, inserted] = byCorners.emplace(corners, faces.size());
            if (inserted) {
                faces.push_back(t);
            } else if (faces[entry->second] != nullptr &&
                       faces[entry->second]->getNormal().scal3D(t->getNormal()) < 0.0f) {
                // When the earlier triangle faces the other way, its slot is nulled and this one
                // is not added, so both go. A third equal triangle then finds the null slot and is
                // kept.
                faces[entry->second] = nullptr;
            } else {
                // An equal triangle facing the same way is kept as well.
                faces.push_back(t);
            }
        }
    }
    faces.erase(std::remove(faces.begin(), faces.end(), nullptr), faces.end());
    return faces;
}

}  // namespace velmur
