/*
 * Reads and writes the record of an occupied cell (block id, material code, rotation code), and
 * holds the table of 24 rotation matrices that the rotation codes index. load checks the block id
 * against the catalog and the code against the table before changing any field. save writes either
 * through a LineWriter or straight to the stream. init must fill the table before codes are turned
 * into matrices, and getRotationCodeFromMatrix maps a matrix back to its code.
 */
#include "building/BuildingVoxel.h"

#include <cmath>
#include <iostream>

#include "building/BuildingBlock.h"
#include "building/BuildingStore.h"
#include "core/LineWriter.h"
#include "geometry/Material.h"
#include "geometry/MaterialManager.h"

namespace velmur {

const char* BuildingVoxel::className = "BuildingVoxel";
Matrix4D BuildingVoxel::matricesRotation[BuildingVoxel::rotationCount];

bool BuildingVoxel::load(std::istream& is) {
    unsigned int id = 0;
    unsigned int code = 0;
    unsigned int rotation = 0;
    // The fields are assigned only after every check passes, so a failed load leaves the voxel as
    // it was.
    if (!(is >> id >> code >> rotation)) {
        std::cout << "[ERROR] BuildingVoxel loading failed, stream unreadable" << std::endl;
        return false;
    }
    // A voxel without a block can be neither drawn nor removed, and a rotation code past the
    // table would index beyond it.
    const BuildingBlock* found = BuildingStore::getInstance()->getBuildingBlock(id);
    if (!found) {
        std::cout << "[ERROR] BuildingVoxel loading failed, unknown block id: " << id << std::endl;
        return false;
    }
    if (rotation >= rotationCount) {
        std::cout << "[ERROR] BuildingVoxel loading failed, rotation code out of range: "
                  << rotation << std::endl;
        return false;
    }
    block = found;
    material = MaterialManager::getInstance()->getMaterialByCode(code);
    rotationCode = rotation;
    return true;
}

bool BuildingVoxel::save(std::ostream& os) const {
    if (LineWriter::formatsLike(os)) {
        // One writer per thread is reused across calls instead of being built for each voxel.
        static thread_local LineWriter lines;
        return appendTo(lines) && lines.writeTo(os);
    }
    if (!block || !material) {
        std::cout << "[ERROR] BuildingVoxel saving failed, block or material missing" << std::endl;
        return false;
    }
    if (!ISerializable::save(os)) return false;
    os << block->id << std::endl;
    os << material->getCode() << std::endl;
    os << rotationCode << std::endl;
    return !os.fail();
}

bool BuildingVoxel::appendTo(LineWriter& lines) const {
    if (!block || !material) {
        std::cout << "[ERROR] BuildingVoxel saving failed, block or material missing" << std::endl;
        return false;
    }
    lines.line(getInstanceClassName()).line(block->id).line(material->getCode()).line(rotationCode);
    return true;
}

bool BuildingVoxel::init() {
    auto quarterTurns = [](int n) { return static_cast<float>(n * M_PI * 0.5); };
    // Entries 0 to 15 are indexed 4 * i + j: j quarter turns about x, then i quarter turns about
    // y. For example, index 6 has i = 1 and j = 2.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            Matrix4D& m = matricesRotation[4 * i + j];
            m.setI4();
            m.rotX(quarterTurns(j));
            m.rotY(quarterTurns(i));
        }
    }
    // The two remaining directions of the x axis: +y and -y.
    for (int k = 0; k < 4; ++k) {
        Matrix4D& up = matricesRotation[16 + k];
        up.setI4();
        up.rotX(quarterTurns(k));
        // These angles are a quarter and three quarters of a turn, which send the x axis to +y for
        // entries 16 to 19 and to -y for entries 20 to 23.
        up.rotZ(1.5707964f);
        Matrix4D& down = matricesRotation[20 + k];
        down.setI4();
        down.rotX(quarterTurns(k));
        down.rotZ(4.712389f);
    }
    return true;
}

unsigned int BuildingVoxel::getRotationCodeFromMatrix(const Matrix4D& m) {
    Matrix4D rotation = m;
    // The translation is cleared so that a placed matrix can match a table entry; the comparison
    // that follows needs an exact match, not an approximate one.
    rotation.setPosition(0.0f, 0.0f, 0.0f);
    for (unsigned int code = 0; code < rotationCount; ++code)
        if (rotation == matricesRotation[code]) return code;
    // rotationCount is never a valid index, so callers can test the result against it.
    return rotationCount;
}

}  // namespace velmur
