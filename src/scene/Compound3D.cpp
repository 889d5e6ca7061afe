/*
 * Keeps owned joints in a map ordered by name, and routes drawing, picking and limits through
 * them. Changes to the set of components or the compound's placement call forgetComponentIndex,
 * which marks the pick index stale and bumps the revision that ComponentBatches watches to
 * regroup. Drawing goes to the batches when batchComponents set them, otherwise joint by joint.
 * Picking uses the grid index when indexComponents is set and the line is finite, otherwise it
 * scans. Limits come from all joints in combineLimits, or from only the changed ones in
 * componentLimitsChanged, through the Sides multisets kept alongside the index.
 */
#include "scene/Compound3D.h"

#include <cmath>
#include <iostream>
#include <vector>

#include "geometry/Triangle.h"
#include "scene/Frustum.h"

namespace velmur {

const char* Compound3D::className = "Compound3D";

// The counter is copied so that generated names continue past the source's rather than clash with
// the copied joints.
Compound3D::Compound3D(const Compound3D& other) : IObject3D(other), baseCounter(other.baseCounter) {
    copyComponentJoints(other);
}

Compound3D::~Compound3D() { releaseComponentJoints(); }

void Compound3D::releaseComponentJoints() {
    for (auto& [name, joint] : components) delete joint;
    components.clear();
    forgetComponentIndex();
}

void Compound3D::clean() { releaseComponentJoints(); }

void Compound3D::copyComponentJoints(const Compound3D& source) {
    // Without this, delete slot would free the source's own joint before it is copied from.
    if (&source == this) return;
    forgetComponentIndex();
    for (const auto& [name, joint] : source.components) {
        // Joints under names absent from the source stay; a joint already under a copied name is
        // replaced.
        Joint3D*& slot = components[name];
        delete slot;
        slot = new Joint3D(*joint);
    }
}

void Compound3D::addJoinedComponent(IObject3D* c, const std::string& name) {
    Joint3D*& slot = components[name];
    if (slot != nullptr) {
        // The replaced joint goes, with its component unless that is c itself.
        if (slot->component == c) slot->component = nullptr;
        delete slot;
    }
    slot = new Joint3D(c);
    forgetComponentIndex();
    updateLimits();
}

void Compound3D::addJoinedComponent(IObject3D* c) {
    // The name uses the counter before the increment: the first is "<Base>0".
    addJoinedComponent(c, "<Base>" + std::to_string(baseCounter));
    ++baseCounter;
}

// No updateLimits here, so the compound's limits stay stale until the caller recomputes them.
void Compound3D::appendComponent(IObject3D* c) {
    const std::string name = "<Base>" + std::to_string(baseCounter);
    ++baseCounter;
    Joint3D*& slot = components[name];
    if (slot != nullptr) {
        if (slot->component == c) slot->component = nullptr;
        delete slot;
    }
    slot = new Joint3D(c);
    forgetComponentIndex();
}

void Compound3D::update() {
    for (auto& [name, joint] : components) joint->update(getMatrixObject());
}

void Compound3D::changeMatrixObject() {
    // The components' world boxes have moved, so the index must be rebuilt and the batches
    // regrouped.
    IObject3D::changeMatrixObject();
    forgetComponentIndex();
    update();
}

void Compound3D::batchComponents(float edge) {
    // Zero or a negative edge drops the batches; an unchanged edge keeps the existing ones with
    // their buffers.
    if (edge <= 0.0f) {
        batches.reset();
    } else if (!batches || batches->getEdge() != edge) {
        batches = std::make_unique<ComponentBatches>(edge);
    }
}

void Compound3D::draw() {
    if (!visible) return;
    if (batches) {
        batches->draw(*this, nullptr);
        return;
    }
    for (auto& [name, joint] : components) joint->draw();
}

void Compound3D::drawVisible(const Frustum& frustum) {
    if (!visible) return;
    if (batches) {
        // The frustum reaches the batches only when cullComponents is set; otherwise every batch
        // is drawn.
        batches->draw(*this, cullComponents ? &frustum : nullptr);
        return;
    }
    for (auto& [name, joint] : components) {
        IObject3D* component = joint->component;
        if (!joint->visible || component == nullptr) continue;
        // Culling relies on the component's own limits and matrix, so stale limits may hide a
        // visible component.
        if (cullComponents &&
            !frustum.canSee(component->limitMin, component->limitMax, component->getMatrixObject()))
            continue;
        component->drawVisible(frustum);
    }
}

bool Compound3D::make() {
    // Stops at the first failure: the components after it in name order are not made.
    for (auto& [name, joint] : components)
        if (!joint->make()) return false;
    return true;
}

void Compound3D::transform(const Matrix4D& m) {
    for (auto& [name, joint] : components) joint->transform(m);
}

bool Compound3D::reduceDetail(float factor) {
    bool reduced = true;
    // The call comes before &&, so every joint is still reduced after one fails.
    for (auto& [name, joint] : components) reduced = joint->reduceDetail(factor) && reduced;
    return reduced;
}

void Compound3D::supplyElements(std::list<IObject3D*>& elements, int mask) {
    for (auto& [name, joint] : components) joint->supplyElements(elements, mask);
}

void Compound3D::updateLimits() {
    for (auto& [name, joint] : components) joint->updateLimits();
    combineLimits();
}

void Compound3D::combineLimits() {
    // With no components, the limits keep their previous values.
    forgetComponentIndex();
    if (components.empty()) return;
    bool first = true;
    Vector4D low, high;
    for (auto& [name, joint] : components) {
        // The joint's limits are refreshed from its component before they are read.
        joint->carryLimits();
        // Both corners count: a turned joint may swap them.
        for (const Vector4D* corner : {&joint->limitMin, &joint->limitMax}) {
            if (first) {
                low = high = *corner;
                first = false;
            }
            low.minimize(*corner);
            high.maximize(*corner);
        }
    }
    // The corners are points, so w is forced to 1.
    limitMin = Vector4D(low.x, low.y, low.z, 1.0f);
    limitMax = Vector4D(high.x, high.y, high.z, 1.0f);
    computeWorldLimits();
}

bool Compound3D::getIntersectingLine(const Vector4D& origin, const Vector4D& direction,
                                     Triangle& out) {
    const float length = direction.norm3D();
    const bool finite = std::isfinite(length) && length > 0.0f && std::isfinite(origin.x) &&
                        std::isfinite(origin.y) && std::isfinite(origin.z);
    // A zero, infinite or NaN direction, or a non-finite origin, falls through to the plain scan.
    if (indexComponents && finite && componentIndexReady())
        return componentIndex.pick(origin, direction, out);
    bool hit = false;
    float nearest = 0.0f;
    // One scratch face for all components: a face costs allocations and a registry entry.
    Triangle face;
    for (auto& [name, joint] : components) {
        if (joint->component == nullptr) continue;
        if (!joint->component->getIntersectingLine(origin, direction, face)) continue;
        const float distance = origin.distance3D(face.getIsoBaryCenter());
        // Strict < keeps the first component in name order among equal distances, the same
        // tie-break the index makes by rank.
        if (!hit || distance < nearest) {
            out = face;
            nearest = distance;
            hit = true;
        }
    }
    return hit;
}

void Compound3D::worldBox(const IObject3D& c, Vector4D& low, Vector4D& high) {
    // Two opposite corners are enough when the placement turns nothing.
    const float* m = c.getMatrixObject().m;
    // If any of these nine entries is nonzero, all eight corners are transformed; otherwise the
    // step of 7 visits only corner 0 (all minima) and corner 7 (all maxima).
    const bool turns = m[1] != 0.0f || m[2] != 0.0f || m[3] != 0.0f || m[4] != 0.0f ||
                       m[6] != 0.0f || m[7] != 0.0f || m[8] != 0.0f || m[9] != 0.0f ||
                       m[11] != 0.0f;
    for (int corner = 0; corner < 8; corner += turns ? 1 : 7) {
        const Vector4D p =
            c.getMatrixObject() * Vector4D(corner & 1 ? c.limitMax.x : c.limitMin.x,
                                           corner & 2 ? c.limitMax.y : c.limitMin.y,
                                           corner & 4 ? c.limitMax.z : c.limitMin.z, 1.0f);
        // Corner 0 always comes first, so it seeds both low and high.
        if (corner == 0) low = high = p;
        low.minimize(p);
        high.maximize(p);
    }
}

void Compound3D::jointBox(const Joint3D& joint, Vector4D& low, Vector4D& high) {
    low = high = joint.limitMin;
    low.minimize(joint.limitMax);
    high.maximize(joint.limitMax);
}

void Compound3D::Sides::insert(const Vector4D& l, const Vector4D& h) {
    const float lows[3] = {l.x, l.y, l.z}, highs[3] = {h.x, h.y, h.z};
    for (int axis = 0; axis < 3; ++axis) {
        low[axis].insert(lows[axis]);
        high[axis].insert(highs[axis]);
    }
}

void Compound3D::Sides::erase(const Vector4D& l, const Vector4D& h) {
    const float lows[3] = {l.x, l.y, l.z}, highs[3] = {h.x, h.y, h.z};
    for (int axis = 0; axis < 3; ++axis) {
        // erase on an iterator removes one copy: another box with an equal side keeps its value in
        // the multiset.
        low[axis].erase(low[axis].find(lows[axis]));
        high[axis].erase(high[axis].find(highs[axis]));
    }
}

bool Compound3D::componentIndexReady() {
    // Cached until forgetComponentIndex clears componentIndexValid.
    if (componentIndexValid) return componentIndexUsable;
    std::vector<ComponentIndex::Entry> entries;
    entries.reserve(components.size());
    rankedJoints.clear();
    rankedBoxes.clear();
    // Sides takes every joint's box, even a joint with no component, but ranks cover only joints
    // with components, so rankedJoints, rankedBoxes and the index entries stay aligned.
    sides = Sides();
    for (auto& [name, joint] : components) {
        Vector4D low, high;
        jointBox(*joint, low, high);
        sides.insert(low, high);
        IObject3D* c = joint->component;
        if (c == nullptr) continue;
        rankedJoints.push_back(joint);
        rankedBoxes.emplace_back(low, high);
        ComponentIndex::Entry entry{c, {}, {}};
        worldBox(*c, entry.low, entry.high);
        entries.push_back(entry);
    }
    // A box that is not finite leaves the answer to the plain scan until the next change.
    componentIndexUsable = componentIndexUsable ? componentIndex.update(std::move(entries))
                                                : componentIndex.build(std::move(entries));
    componentIndexValid = true;
    return componentIndexUsable;
}

void Compound3D::componentLimitsChanged(const std::vector<IObject3D*>& changed) {
    if (!indexComponents || components.empty() || !componentIndexReady()) {
        combineLimits();
        return;
    }
    bool refiled = true;
    for (IObject3D* c : changed) {
        const size_t rank = componentIndex.rankOf(c);
        // A component the index does not hold cannot be refiled, so the whole compound is
        // recomputed.
        if (rank == ComponentIndex::notFiled) {
            combineLimits();
            return;
        }
        Joint3D* joint = rankedJoints[rank];
        auto& [low, high] = rankedBoxes[rank];
        // The old box must leave the multisets before the joint carries the new limits, or its
        // stale sides would keep bounding the compound.
        sides.erase(low, high);
        joint->carryLimits();
        jointBox(*joint, low, high);
        sides.insert(low, high);
        Vector4D worldLow, worldHigh;
        worldBox(*c, worldLow, worldHigh);
        // Once a refile fails, && skips the later ones; the index is forgotten anyway.
        refiled = refiled && componentIndex.refile(rank, worldLow, worldHigh);
    }
    // Least low side and greatest high side per axis: boxes with x from 0 to 2 and from -1 to 1
    // give x from -1 to 2.
    limitMin = Vector4D(*sides.low[0].begin(), *sides.low[1].begin(), *sides.low[2].begin(), 1.0f);
    limitMax =
        Vector4D(*sides.high[0].rbegin(), *sides.high[1].rbegin(), *sides.high[2].rbegin(), 1.0f);
    computeWorldLimits();
    // A box that left its cells: the index is built anew at the next pick.
    if (!refiled) forgetComponentIndex();
}

bool Compound3D::getMinPointY(Vector4D& out) const {
    bool found = false;
    for (const auto& [name, joint] : components) {
        Vector4D low;
        if (!joint->getMinPointY(low)) continue;
        // The first point found seeds out; after that only a lower y replaces it.
        if (!found || low.y < out.y) out = low;
        found = true;
    }
    return found;
}

void Compound3D::dump() const {
    IObject3D::dump();
    for (const auto& [name, joint] : components) {
        std::cout << "Joint: " << name << std::endl;
        joint->dump();
    }
}

}  // namespace velmur
