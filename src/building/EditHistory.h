#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "building/BuildingCommand.h"
#include "building/BuildingEdit.h"
#include "building/ObjectBuilt.h"

namespace velmur {

class Shape;

// Undo and redo of a building's commands. Before a command changes a cluster, the history keeps
// what the command is about to change there (the cells it writes, the cluster's cell store and
// its mesh), so that an undo puts back exactly the building before it, down to the order of the
// mesh's triangles; a redo makes the same command again on that same building, which gives
// exactly the building after it. What a step keeps follows the size of its change: nothing of
// a cluster that was empty, the cells that held blocks, the meshes of the clusters it touched.
// The kept steps are bounded by a number of bytes: the oldest go first.
//
// Single-cell edits made on the building directly (not through apply) are kept as steps too.
class EditHistory : public IBuildingEditListener {
public:
    static constexpr size_t defaultByteLimit = 256u * 1024u * 1024u;
    // The largest box a command may cover: 512 cells a side.
    static constexpr long long maxCells = 1LL << 27;

    // Listens to the building's edits until destroyed.
    explicit EditHistory(ObjectBuilt& building, size_t byteLimit = defaultByteLimit);
    ~EditHistory() override;
    EditHistory(const EditHistory&) = delete;
    EditHistory& operator=(const EditHistory&) = delete;

    void editing(const BuildingEdit& edit) override;

    // Makes the command as one step; false, with a log line and nothing changed, when it cannot
    // be made, and false without a line when it would change nothing. The meshes are not
    // uploaded: the caller refreshes the building.
    bool apply(const BuildingCommand& command);
    // False when there is nothing to undo / redo.
    bool undo();
    bool redo();
    bool canUndo() const { return position > 0; }
    bool canRedo() const { return position < steps.size(); }
    // Forgets every step (after a load, the building is another one).
    void clear();
    // Whether steps are kept to be undone (by default). Without, commands are made and told as
    // before but nothing is kept: for work that is never undone, such as a script's.
    void setKeeping(bool keep);

    // Identifies the building's state: equal ids, same building. Changes with every edit, undo
    // and redo; a new id after clear().
    unsigned long long stateId() const;
    size_t bytes() const { return keptBytes; }
    size_t stepCount() const { return steps.size(); }

    // Told each step as its journal record ("add 1 0 0 0 5 2", "fill …", "undo", "redo") once
    // it is done.
    std::function<void(const std::string& line)> onStep;

private:
    // A cell as it was: its position in its cluster and what it held.
    struct CellBefore {
        uint32_t local = 0;
        uint32_t rotation = 0;
        const BuildingBlock* block = nullptr;
        const Material* material = nullptr;
    };
    // A cluster as it was before a command (or one part of a group) changed it.
    struct ClusterBefore {
        long long index = 0;
        ObjectBuilt::ClusterStore store = ObjectBuilt::ClusterStore::none;
        bool hadAvatar = false;
        // The mesh as it was: copied before a cell's edit changes it in place, or handed over
        // when a box or a paste makes it anew. Only the meshes of changed clusters are kept.
        bool meshKept = false;
        std::unique_ptr<Shape> mesh;
        // The mesh was the one its cells make: it is made again from them rather than kept.
        bool meshFromCells = false;
        // The part of the step's group that changes the cluster (-1: the step's command): the
        // cells it fills are emptied before the cells as they were come back.
        int part = -1;
        std::vector<CellBefore> cells;
        // Or, for a cluster the command covered whole, all its cells in the compact form.
        std::string record;
    };
    // A palette entry as it was before a palette command changed it.
    struct PaletteBefore {
        unsigned int code = 0;
        Vector4D colour;
    };
    struct Step {
        BuildingCommand command;
        unsigned long long id = 0;
        // In the order they were kept: undone in the reverse order.
        std::vector<ClusterBefore> clusters;
        std::vector<PaletteBefore> palette;
        size_t bytes = 0;
    };

    // Whether every cell, block, orientation and colour of the command exists; logs why not.
    bool valid(const BuildingCommand& command) const;
    // Keeps in step what command (not a group) is about to change.
    void keep(const BuildingCommand& command, int part, Step& step);
    void keepCluster(const BuildingCommand& command, int part, long long index, Step& step);
    // Makes command, a group part by part with each part kept before it is made when step is
    // given; the number of cells changed.
    long long make(const BuildingCommand& command, Step* step);
    // Makes one command; the meshes of the clusters it makes anew go to kept (the clusters kept
    // for it, in the same order), when given.
    long long makeOne(const BuildingCommand& command, ClusterBefore* kept = nullptr);
    void restore(const ClusterBefore& before, const BuildingCommand& command);
    void push(Step&& step);
    void dropOldestWhileOverLimit();

    ObjectBuilt& building;
    size_t byteLimit;
    std::deque<Step> steps;
    size_t position = 0;  // steps applied
    size_t keptBytes = 0;
    unsigned long long nextId = 1;
    unsigned long long baseId = 0;  // the state before the first kept step
    bool replaying = false;
    bool keeping = true;
};

}  // namespace velmur
