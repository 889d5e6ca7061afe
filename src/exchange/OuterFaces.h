#pragma once

#include <vector>

namespace velmur {

class ObjectBuilt;
class Triangle;

// The faces of a building as the exports write them: the fused outer faces of every cluster's
// mesh, without the pairs that meet back to back where blocks of two clusters touch (each
// cluster's mesh keeps its face on the wall between them, though neither is ever seen). In the
// building's frame; the building owns them.
std::vector<const Triangle*> outerFaces(const ObjectBuilt& building);

}  // namespace velmur
