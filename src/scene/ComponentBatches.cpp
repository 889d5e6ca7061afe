/*
 * Draws a compound's components by merging those that share a grid cube and a draw state into one
 * vertex and index buffer per cube. draw regroups when the compound or its component revision
 * changes. It refreshes the batches when the structure or visibility revision has moved, then
 * draws each batch's ranges and the loose joints one by one. Members whose structure changed since
 * the build are drawn alone until enough of them change to rebuild the batch. drawCalls counts the
 * calls of the last draw.
 */
#include "scene/ComponentBatches.h"

#include <algorithm>
#include <cmath>

#include "render/GPattern.h"
#include "scene/Compound3D.h"
#include "scene/Frustum.h"
#include "scene/Joint3D.h"
#include "scene/Object3D.h"

namespace velmur {

namespace {

// Objects drawn from one buffer must be drawn in one state: that of the first.
bool drawnAlike(const Object3D& a, const Object3D& b) {
    // All 16 placement values are compared one by one, so a separate matrix with equal entries
    // still matches.
    const Matrix4D& placementA = a.getMatrixObject();
    const Matrix4D& placementB = b.getMatrixObject();
    return a.shaderProgram == b.shaderProgram && a.simpleSide == b.simpleSide && a.age == b.age &&
           std::equal(placementA.m, placementA.m + 16, placementB.m);
}

unsigned long long revisionOf(const Object3D& object) {
    return object.structure != nullptr ? object.structure->getRevision() : 0;
}

}  // namespace

void ComponentBatches::draw(Compound3D& compound, const Frustum* frustum) {
    bool stale = false;
    // Regrouping makes every batch stale, which forces the refresh below even when no global
    // revision has moved.
    if (groupedCompound != &compound || groupedRevision != compound.getComponentsRevision()) {
        regroup(compound);
        stale = true;
    }
    if (stale || refreshedMade != GLBaseStructure::getLastRevision() ||
        refreshedShown != IObject3D::getVisibilityRevision()) {
        for (auto& [key, batch] : batches) refresh(*batch);
        // Read after the refresh: building a batch makes a structure.
        refreshedMade = GLBaseStructure::getLastRevision();
        refreshedShown = IObject3D::getVisibilityRevision();
    }
    drawCalls = 0;
    for (auto& [key, batch] : batches) drawBatch(*batch, frustum);
    for (Joint3D* joint : loose) drawAlone(*joint, frustum);
}

void ComponentBatches::regroup(Compound3D& compound) {
    groupedCompound = &compound;
    groupedRevision = compound.getComponentsRevision();
    loose.clear();
    std::map<Key, std::vector<Member>> groups;
    for (auto& [name, joint] : compound.components) {
        auto* object = dynamic_cast<Object3D*>(joint->component);
        // The grouping point is batchPlace when it is set, otherwise the middle of the object's
        // bounds.
        const Vector4D centre = object == nullptr    ? Vector4D()
                                : object->batchPlace ? *object->batchPlace
                                                     : (object->limitMin + object->limitMax) * 0.5f;
        // The cube is the floor of the point divided by edge on each axis; for example, edge 10
        // and point (25, -3, 0) give cube (2, -1, 0).
        const float cube[3] = {std::floor(centre.x / edge), std::floor(centre.y / edge),
                               std::floor(centre.z / edge)};
        const bool placeable = std::all_of(
            cube, cube + 3, [](float c) { return std::isfinite(c) && std::fabs(c) < 1e15f; });
        // A component that is not an Object3D, has a texture, is coloured, or has a cube that is
        // not finite or reaches 1e15 is drawn alone.
        if (object == nullptr || object->texture != nullptr || object->colored || !placeable) {
            loose.push_back(joint);
            continue;
        }
        std::vector<Member>& group = groups[Key(cube[0], cube[1], cube[2])];
        if (!group.empty() && !drawnAlike(*group.front().component, *object)) {
            loose.push_back(joint);
            continue;
        }
        group.push_back({joint, object, revisionOf(*object)});
    }
    // A batch whose members stayed keeps its buffer; the rest are built at their first draw.
    std::map<Key, std::unique_ptr<Batch>> regrouped;
    for (auto& [key, members] : groups) {
        auto found = batches.find(key);
        // A batch is kept only when the same joints with the same components come in the same
        // order. Revisions are not compared here; refresh deals with them.
        const bool same =
            found != batches.end() &&
            std::equal(members.begin(), members.end(), found->second->members.begin(),
                       found->second->members.end(), [](const Member& a, const Member& b) {
                           return a.joint == b.joint && a.component == b.component;
                       });
        if (same) {
            regrouped.emplace(key, std::move(found->second));
            continue;
        }
        auto batch = std::make_unique<Batch>();
        batch->members = std::move(members);
        regrouped.emplace(key, std::move(batch));
    }
    batches.swap(regrouped);
}

// A member is current while its joint still holds the same component at the revision recorded for
// it.
bool ComponentBatches::current(const Member& member) {
    return member.joint->component == member.component &&
           revisionOf(*member.component) == member.revision;
}

void ComponentBatches::build(Batch& batch) {
    size_t vertexTotal = 0, indexTotal = 0;
    for (Member& member : batch.members) {
        member.first = member.count = 0;
        // A member whose component changed hands is drawn alone until the next regroup.
        if (member.joint->component != member.component) {
            member.alone = true;
            continue;
        }
        member.revision = revisionOf(*member.component);
        const GLBaseStructure* from = member.component->structure;
        member.alone =
            from == nullptr || from->getVertices() == nullptr || from->getIndices() == nullptr;
        if (member.alone) continue;
        vertexTotal += static_cast<size_t>(from->getVertexCount());
        indexTotal += static_cast<size_t>(from->getIndexCount());
    }
    // The second pass copies each member's vertices after the previous ones and shifts its indices
    // by that vertex offset; for example, index 5 of a member placed after 120 vertices is stored
    // as 125.
    auto* vertices = new GPattern[vertexTotal];
    auto* indices = new unsigned int[indexTotal];
    size_t vertexAt = 0, indexAt = 0;
    bool boxed = false;
    for (Member& member : batch.members) {
        if (member.alone) continue;
        const GLBaseStructure& from = *member.component->structure;
        std::copy_n(from.getVertices(), from.getVertexCount(), vertices + vertexAt);
        const unsigned int base = static_cast<unsigned int>(vertexAt);
        std::transform(from.getIndices(), from.getIndices() + from.getIndexCount(),
                       indices + indexAt, [base](unsigned int index) { return index + base; });
        member.first = static_cast<int>(indexAt);
        member.count = from.getIndexCount();
        vertexAt += static_cast<size_t>(from.getVertexCount());
        indexAt += static_cast<size_t>(from.getIndexCount());
        // A member without indices adds nothing to the bounds. The first member with indices sets
        // them, and later ones widen them.
        if (member.count == 0) continue;
        const Vector4D &low = member.component->limitMin, &high = member.component->limitMax;
        // The box is the union of the members' limits, which drawBatch tests against the owner's
        // matrix.
        batch.low = boxed ? Vector4D(std::min(batch.low.x, low.x), std::min(batch.low.y, low.y),
                                     std::min(batch.low.z, low.z), 1.0f)
                          : low;
        batch.high = boxed
                         ? Vector4D(std::max(batch.high.x, high.x), std::max(batch.high.y, high.y),
                                    std::max(batch.high.z, high.z), 1.0f)
                         : high;
        boxed = true;
    }
    (void)batch.buffers.make(vertices, static_cast<int>(vertexTotal), indices,
                             static_cast<int>(indexTotal));
    // The members keep their own copies; the batch needs none once uploaded.
    batch.buffers.releaseArrays();
    batch.built = true;
}

void ComponentBatches::refresh(Batch& batch) {
    int changed = 0;
    for (const Member& member : batch.members) changed += current(member) ? 0 : 1;
    // Rebuilds when the batch was never built, when more than maxDetached members changed, or when
    // over half changed. For example, 3 changed of 5 rebuilds, while 2 of 5 does not if
    // maxDetached allows it.
    if (!batch.built || changed > maxDetached || 2 * size_t(changed) > batch.members.size())
        build(batch);
    batch.owner = nullptr;
    batch.ranges.clear();
    batch.alone.clear();
    for (const Member& member : batch.members) {
        // A changed member is drawn alone from its own structure rather than from its stale copy
        // in the buffer.
        if (member.alone || !current(member)) {
            batch.alone.push_back(member.joint);
            continue;
        }
        if (member.count == 0 || !member.joint->visible || !member.component->visible) continue;
        // The first visible member supplies the draw state and placement for the whole batch.
        if (batch.owner == nullptr) batch.owner = member.component;
        std::vector<std::pair<int, int>>& ranges = batch.ranges;
        // Adjacent index ranges merge; for example, (0, 30) then (30, 12) become (0, 42), so
        // neighbouring visible members cost one call.
        if (!ranges.empty() && ranges.back().first + ranges.back().second == member.first)
            ranges.back().second += member.count;
        else
            ranges.emplace_back(member.first, member.count);
    }
}

void ComponentBatches::drawBatch(Batch& batch, const Frustum* frustum) {
    for (Joint3D* joint : batch.alone) drawAlone(*joint, frustum);
    if (batch.owner == nullptr) return;
    if (frustum != nullptr &&
        !frustum->canSee(batch.low, batch.high, batch.owner->getMatrixObject()))
        return;
    batch.owner->drawRangesOf(batch.buffers, batch.ranges);
    drawCalls += static_cast<int>(batch.ranges.size());
}

void ComponentBatches::drawAlone(Joint3D& joint, const Frustum* frustum) {
    IObject3D* component = joint.component;
    if (!joint.visible || component == nullptr) return;
    // Without a frustum every visible component is drawn. With one, a component outside it is
    // skipped and the rest are drawn through drawVisible.
    if (frustum == nullptr) {
        component->draw();
    } else {
        if (!frustum->canSee(component->limitMin, component->limitMax,
                             component->getMatrixObject()))
            return;
        component->drawVisible(*frustum);
    }
    ++drawCalls;
}

}  // namespace velmur
