#pragma once

#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "math/Vector4D.h"
#include "render/GLBaseStructure.h"

namespace velmur {

class Compound3D;
class Frustum;
class Joint3D;
class Object3D;

// Draws a compound's components by cubes of a fixed edge: the components whose box centre lies
// in one cube and that are drawn alike (one program, one placement, no texture or colours of
// their own) share one vertex buffer and one draw call. A building of thousands of clusters
// then costs tens of draw calls rather than thousands.
//
// A component made again after its batch was built is drawn on its own, the batch skipping its
// indices, until more than a few of the batch's (or more than half) are; then the batch is built
// anew. What each batch draws is worked out again only after a structure was made or an object
// hidden or shown (IObject3D::hide and show), anywhere: a frame without edits costs a draw call
// per batch and nothing per component. Components come and go, and the compound moves, through
// calls that change its components' revision (Compound3D::forgetComponentIndex): the batches are
// regrouped then, and kept where their members stayed the same.
class ComponentBatches {
public:
    // Members made again before their batch is built anew.
    static constexpr int maxDetached = 4;

    explicit ComponentBatches(float edge) : edge(edge) {}
    ComponentBatches(const ComponentBatches&) = delete;
    ComponentBatches& operator=(const ComponentBatches&) = delete;

    float getEdge() const { return edge; }
    // Draws every visible component; with a frustum, only the batches and components whose box
    // it can see.
    void draw(Compound3D& compound, const Frustum* frustum);
    // The draw calls the last draw made, and the batches it had.
    int getDrawCalls() const { return drawCalls; }
    size_t getBatchCount() const { return batches.size(); }

private:
    struct Member {
        Joint3D* joint;
        Object3D* component;
        unsigned long long revision;  // of the component's structure when the batch was built
        int first = 0, count = 0;     // its indices in the batch
        bool alone = false;           // drawn on its own (the batch could not take its arrays)
    };
    struct Batch {
        std::vector<Member> members;
        GLBaseStructure buffers;
        Vector4D low, high;  // the members' box when the batch was built
        bool built = false;
        // What it draws: ranges of its buffer in the state of owner (null: none), and the
        // members drawn on their own.
        Object3D* owner = nullptr;
        std::vector<std::pair<int, int>> ranges;
        std::vector<Joint3D*> alone;
    };
    using Key = std::tuple<long long, long long, long long>;

    void regroup(Compound3D& compound);
    void build(Batch& batch);
    // Builds the batch anew when too many members changed, and works out what it draws.
    void refresh(Batch& batch);
    void drawBatch(Batch& batch, const Frustum* frustum);
    void drawAlone(Joint3D& joint, const Frustum* frustum);
    // Whether the member still draws what the batch holds of it.
    static bool current(const Member& member);

    float edge;
    const Compound3D* groupedCompound = nullptr;
    unsigned long long groupedRevision = 0;
    // The last structure made and the visibility revision when the batches were refreshed.
    unsigned long long refreshedMade = 0, refreshedShown = 0;
    std::map<Key, std::unique_ptr<Batch>> batches;
    // Components that are drawn unlike their neighbours, or are not plain objects.
    std::vector<Joint3D*> loose;
    int drawCalls = 0;
};

}  // namespace velmur
