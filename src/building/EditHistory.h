#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "building/BuildingEdit.h"
#include "building/ObjectBuilt.h"

namespace velmur {

class Shape;

// Undo and redo of a building's edits. Before each edit the history keeps what the edit is
// about to change (the cell's voxel, the cluster's cell store and mesh), so that an undo puts
// back exactly the building before it, down to the order of the mesh's triangles; a redo makes
// the same edit again on that same building, which gives exactly the building after it.
// The kept meshes are bounded by a number of bytes: the oldest steps go first.
class EditHistory : public IBuildingEditListener {
public:
    static constexpr size_t defaultByteLimit = 256u * 1024u * 1024u;

    // Listens to the building's edits until destroyed.
    explicit EditHistory(ObjectBuilt& building, size_t byteLimit = defaultByteLimit);
    ~EditHistory() override;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    void editing(const BuildingEdit& edit) override;

    // False when there is nothing to undo / redo. The building's meshes are not uploaded: the
    // caller refreshes the building.
    bool undo();
    bool redo();
    bool canUndo() const { return position > 0; }
    bool canRedo() const { return position < steps.size(); }
    // Forgets every step (after a load, the building is another one).
    void clear();

    // Identifies the building's state: equal ids, same building. Changes with every edit, undo
    // and redo; a new id after clear().
    unsigned long long stateId() const;
    size_t bytes() const { return keptBytes; }
    size_t stepCount() const { return steps.size(); }

    // Told each step as a line of text ("add i j k block rotation material", "remove i j k",
    // "undo", "redo") once it is done; for the journal.
    std::function<void(const std::string& line)> onStep;

private:
    struct Step {
        BuildingEdit edit;
        unsigned long long id = 0;
        // The building before the edit: the cell's voxel, the cluster's store and its mesh.
        const BuildingBlock* voxelBlock = nullptr;
        unsigned int voxelRotation = 0;
        const Material* voxelMaterial = nullptr;
        ObjectBuilt::ClusterStore store = ObjectBuilt::ClusterStore::none;
        bool hadAvatar = false;
        std::unique_ptr<Shape> mesh;
        size_t bytes = 0;
    };

    void restoreBefore(const Step& step);
    void dropOldestWhileOverLimit();
    static std::string describe(const BuildingEdit& edit);

    ObjectBuilt& building;
    size_t byteLimit;
    std::deque<Step> steps;
    size_t position = 0;  // steps applied
    size_t keptBytes = 0;
    unsigned long long nextId = 1;
    unsigned long long baseId = 0;  // the state before the first kept step
    bool replaying = false;
};

}  // namespace velmur
