#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <sstream>
#include <string>

#include "BuildingTestSupport.h"
#include "building/ObjectBuilt.h"
#include "geometry/Shape.h"
#include "geometry/Triangle.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"
#include "scene/Compound3D.h"
#include "scene/Shape3D.h"

namespace velmur::test {

// The program a building's avatars name ("Multi"), registered with the manager (which owns it)
// without being compiled: buildings need no GL context here. Null when the manager cannot start.
inline ShaderProgramBase* registerBlockProgram() {
    if (!ShaderProgramManagerBase::init()) return nullptr;
    auto* program = new ShaderProgramBase();
    program->codeName = "Multi";
    ShaderProgramManager::getInstance()->getPrograms()["Multi"] = program;
    return program;
}

// The cluster index of cells 0 … 15 on every axis in the building's grid.
constexpr long long originCluster = 128 + 256 * 128 + 65536 * 128;

struct Cell {
    int i, j, k;
};

// The cluster index of a cell of the building's grid (clusters of 16, half-size 128).
inline long long clusterOf(const Cell& c) {
    auto cluster = [](int v) { return static_cast<long long>(v >= 0 ? v / 16 : (v + 1) / 16 - 1); };
    return (cluster(c.k) + 128) + 256 * (cluster(c.j) + 128) + 65536 * (cluster(c.i) + 128);
}

// The mesh of one block as the building places it in a cell.
inline Shape placedBlock(const ObjectBuilt& building, const BuildingBlock* block, const Cell& c,
                         const Material* material, unsigned int rotationCode = 0) {
    Shape shape(*block->shape);
    shape.setMaterial(material);
    shape.transform(
        building.getPlacement(BuildingVoxel::matricesRotation[rotationCode], c.i, c.j, c.k));
    return shape;
}

// Same faces with the same orientation and material, as multisets.
inline ::testing::AssertionResult sameOrientedFaces(const Shape& actual, const Shape& expected) {
    if (actual.triangles.size() != expected.triangles.size())
        return ::testing::AssertionFailure()
               << actual.triangles.size() << " triangles, expected " << expected.triangles.size();
    std::list<const Triangle*> unmatched(actual.triangles.begin(), actual.triangles.end());
    for (const Triangle* t : expected.triangles) {
        auto match = std::find_if(unmatched.begin(), unmatched.end(), [t](const Triangle* u) {
            return *u == *t && u->getNormal().scal3D(t->getNormal()) > 0.0f &&
                   u->material == t->material;
        });
        if (match == unmatched.end())
            return ::testing::AssertionFailure()
                   << "no face like the one centred at " << t->getIsoBaryCenter();
        unmatched.erase(match);
    }
    return ::testing::AssertionSuccess();
}

// Equal texts; on a difference, the first differing line rather than both texts.
inline ::testing::AssertionResult sameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::istringstream a(actual), e(expected);
    std::string lineA, lineE;
    for (int n = 1;; ++n) {
        const bool moreA = static_cast<bool>(std::getline(a, lineA));
        const bool moreE = static_cast<bool>(std::getline(e, lineE));
        if (!moreA || !moreE || lineA != lineE)
            return ::testing::AssertionFailure()
                   << "line " << n << ": \"" << (moreA ? lineA : "<end>") << "\", expected \""
                   << (moreE ? lineE : "<end>") << "\"";
    }
}

// Placement of the building in the application: tilted and pushed away from the eye.
inline void placeLikeTheApplication(ObjectBuilt& building) {
    Matrix4D* m = building.compound->getMatrixObjectChange();
    m->rotX(1.2f);
    m->rotY(1.2f);
    m->setPosition(0.0f, 0.0f, -10.0f);
    building.compound->changeMatrixObject();
    building.compound->updateLimits();
    building.compound->updateBoundaries();
}

// A ray in the world aimed at the centre of a face of a cell, from outside the face: the face
// is the one with outward normal `axis` (a signed unit axis) of cell c.
struct Aim {
    Vector4D origin, direction;
};
inline Aim aimAtFace(const ObjectBuilt& building, const Cell& c, const Vector4D& axis) {
    const float s = building.getScale();
    const Vector4D centre((c.i + 0.5f) * s, (c.j + 0.5f) * s, (c.k + 0.5f) * s, 1.0f);
    const Vector4D local = centre + axis * (0.5f * s);
    // Slightly off the face's centre so that the ray does not run along a triangle's diagonal.
    const Vector4D skew(0.13f * s, 0.07f * s, 0.11f * s, 0.0f);
    Vector4D target = local + (skew - axis * skew.scal3D(axis));
    Vector4D from = target + axis * (3.0f * s) + Vector4D(0.3f, 0.2f, 0.1f, 0.0f) * s * 0.5f;
    const Matrix4D& m = *building.compound->matrixObject;
    Vector4D worldTarget = m * target;
    Vector4D worldFrom = m * from;
    Vector4D direction = worldTarget - worldFrom;
    direction.w = 0.0f;
    direction.normalize3D();
    return {worldFrom, direction};
}

}  // namespace velmur::test
