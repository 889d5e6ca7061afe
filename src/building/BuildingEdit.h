#pragma once

namespace velmur {

class BuildingBlock;
class Material;

// One edit of one cell of a building, as the building is about to make it: enough to make it
// again on the same building.
struct BuildingEdit {
    enum class Kind { add, remove };

    Kind kind = Kind::add;
    int i = 0;
    int j = 0;
    int k = 0;
    long long clusterIndex = 0;
    // What an add places; for a removal, what the cell held.
    const BuildingBlock* block = nullptr;
    unsigned int rotationCode = 0;
    const Material* material = nullptr;
};

// Told of every edit of a building just before it changes anything.
class IBuildingEditListener {
public:
    virtual ~IBuildingEditListener() = default;
    virtual void editing(const BuildingEdit& edit) = 0;
};

}  // namespace velmur
