#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "scene/ComponentBatches.h"
#include "scene/ComponentIndex.h"
#include "scene/IObject3D.h"
#include "scene/Joint3D.h"

namespace velmur {

// An assembly: components held by joints that carry their placement relative to the compound.
// Moving the compound moves every component; drawing and picking it draw and pick them.
class Compound3D : public IObject3D {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Compound3D() = default;
    // Deep copies of the joints and their components.
    Compound3D(const Compound3D& other);
    ~Compound3D() override;

    void dump() const override;
    void changeMatrixObject() override;
    // The components' own elements: a compound contributes its parts, not itself.
    void supplyElements(std::list<IObject3D*>& elements, int mask) override;
    bool reduceDetail(float factor) override;
    bool make() override;
    void draw() override;
    // Leaves out the components whose box the frustum cannot see, when cullComponents is set.
    void drawVisible(const Frustum& frustum) override;
    void transform(const Matrix4D& m) override;
    // The hit face nearest to origin (by face centroid) among the components; the first in order
    // among equals.
    bool getIntersectingLine(const Vector4D& origin, const Vector4D& direction,
                             Triangle& out) override;
    void updateLimits() override;
    bool getMinPointY(Vector4D& out) const override;
    virtual void clean();

    // Takes ownership of c, held by a new joint under name; a component already held under
    // that name is deleted with its joint.
    void addJoinedComponent(IObject3D* c, const std::string& name);
    // The same under a generated name, "<Base>" and a counter.
    void addJoinedComponent(IObject3D* c);
    // The same without recomputing the limits, for batches of components: the caller brings the
    // limits up to date once the batch is in (updateLimits, or combineLimits).
    void appendComponent(IObject3D* c);
    // The compound's limits from the limits the components hold now; no component recomputes
    // its own, so the cost does not grow with their meshes.
    void combineLimits();
    // The same after only these components' limits changed: their joints carry the new limits,
    // the compound's limits follow and the pick index refiles their boxes, without visiting the
    // other components. Falls back to combineLimits when the index is not ready to serve.
    void componentLimitsChanged(const std::vector<IObject3D*>& changed);
    // Every component's matrix becomes the compound's × its joint's.
    void update();
    void releaseComponentJoints();
    void copyComponentJoints(const Compound3D& source);

    std::map<std::string, Joint3D*> components;  // owned joints, iterated in name order
    int baseCounter = 0;
    // Components keep their limits current (updateLimits or combineLimits after each change), so
    // that their boxes can tell whether they are in view.
    bool cullComponents = false;
    // Picks through a grid of the components' boxes rather than asking each component; the same
    // condition on limits holds. Worth it for many components.
    bool indexComponents = false;
    // Draws the components by cubes of this edge, each cube's alike components from one buffer
    // (see ComponentBatches); zero draws each component on its own. Their limits must be kept
    // as for cullComponents.
    void batchComponents(float edge);
    // Null when the components are drawn each on its own.
    const ComponentBatches* getBatches() const { return batches.get(); }
    // To be called when components come or go other than through this class.
    void forgetComponentIndex() {
        componentIndexValid = false;
        ++componentsRevision;
    }
    // Changes whenever components may have come, gone or moved.
    unsigned long long getComponentsRevision() const { return componentsRevision; }

private:
    // Builds the index when a change made it stale; false when it cannot serve.
    bool componentIndexReady();
    // The box of a component's limits as it stands in the world.
    static void worldBox(const IObject3D& component, Vector4D& low, Vector4D& high);

    // The joints' boxes in the compound's frame, side by side, kept with the index: the
    // compound's limits are the least of the low sides and the greatest of the high ones.
    struct Sides {
        std::multiset<float> low[3], high[3];
        void insert(const Vector4D& l, const Vector4D& h);
        void erase(const Vector4D& l, const Vector4D& h);
    };
    // A joint's box: both corners count, as a turned joint may swap them.
    static void jointBox(const Joint3D& joint, Vector4D& low, Vector4D& high);

    ComponentIndex componentIndex;
    // By rank in the index: the joint and the box filed in sides for it.
    std::vector<Joint3D*> rankedJoints;
    std::vector<std::pair<Vector4D, Vector4D>> rankedBoxes;
    Sides sides;
    bool componentIndexValid = false;
    bool componentIndexUsable = false;
    unsigned long long componentsRevision = 0;
    std::unique_ptr<ComponentBatches> batches;
};

}  // namespace velmur
