#pragma once

#include <vector>

#include "core/Object.h"

namespace velmur {

class BuildingBlock;

// The process-wide catalog of blocks, built at first use; a block's id is its position.
class BuildingStore : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // Creates the catalog and its nine blocks on first use.
    static BuildingStore* getInstance();
    // Destroys the catalog; the next getInstance builds a fresh one.
    static void endService();

    BuildingStore() = default;
    BuildingStore(const BuildingStore&) = delete;
    BuildingStore& operator=(const BuildingStore&) = delete;
    ~BuildingStore() override;

    // Appends the nine blocks: cube, wedge, corner, coarse and smooth cylinders, sphere, post,
    // rod and plate.
    void setup();
    // Takes ownership of block, gives it the next id and returns that id.
    unsigned int addBlock(BuildingBlock* block);
    // Null when id is past the last block.
    const BuildingBlock* getBuildingBlock(unsigned int id) const;
    void releaseBlocks();

    std::vector<BuildingBlock*> blocks;

    static BuildingStore* buildingStore;
};

}  // namespace velmur
