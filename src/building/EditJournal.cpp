#include "building/EditJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "building/BuildingStore.h"
#include "building/BuildingVoxel.h"
#include "building/EditHistory.h"
#include "building/ObjectBuilt.h"
#include "geometry/MaterialBase.h"
#include "geometry/MaterialManager.h"

namespace velmur {

namespace {

constexpr const char* headerStart = "velmur journal 1 ";

// FNV-1a: enough to tell a whole record from a damaged one.
std::uint32_t checksum(const std::string& text) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 16777619u;
    }
    return hash;
}

bool writeAll(int descriptor, const std::string& text) {
    size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor, text.data() + written, text.size() - written);
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// A record line without its checksum, or false when the line is not a whole record.
bool unsealed(const std::string& line, std::string& record) {
    const size_t mark = line.rfind(" #");
    if (mark == std::string::npos || line.size() != mark + 10) return false;
    std::uint32_t stored = 0;
    std::istringstream hex(line.substr(mark + 2));
    if (!(hex >> std::hex >> stored) || !hex.eof()) return false;
    record = line.substr(0, mark);
    return checksum(record) == stored;
}

bool makeRecord(const std::string& record, ObjectBuilt& building, EditHistory& history) {
    std::istringstream in(record);
    std::string operation;
    in >> operation;
    if (operation == "undo" || operation == "redo") {
        std::string rest;
        if (in >> rest) return false;
        return operation == "undo" ? history.undo() : history.redo();
    }
    int i = 0, j = 0, k = 0;
    if (!(in >> i >> j >> k)) return false;
    if (operation == "remove") {
        std::string rest;
        return !(in >> rest) && building.removeBlockLocal(i, j, k);
    }
    unsigned int block = 0, rotation = 0, material = 0;
    std::string rest;
    if (operation != "add" || !(in >> block >> rotation >> material) || (in >> rest) ||
        rotation >= BuildingVoxel::rotationCount)
        return false;
    const BuildingBlock* placed = BuildingStore::getInstance()->getBuildingBlock(block);
    const auto* paint = dynamic_cast<const MaterialBase*>(
        MaterialManager::getInstance()->getMaterialByCode(material));
    return placed && paint &&
           building.addBlockLocal(placed, i, j, k, BuildingVoxel::matricesRotation[rotation],
                                  paint);
}

}  // namespace

EditJournal::~EditJournal() { close(); }

void EditJournal::close() {
    if (descriptor < 0) return;
    sync();
    ::close(descriptor);
    descriptor = -1;
}

bool EditJournal::start(const std::string& name, Base base) {
    close();
    fileName = name;
    descriptor = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        std::cout << "[ERROR] unable to open journal: " << name << std::endl;
        return false;
    }
    unsynced = true;
    return writeAll(descriptor,
                    std::string(headerStart) + (base == Base::file ? "file" : "new") + "\n");
}

bool EditJournal::append(const std::string& record) {
    if (descriptor < 0) return false;
    unsynced = true;
    if (writeAll(descriptor, sealed(record) + "\n")) return true;
    std::cout << "[ERROR] unable to write journal: " << fileName << std::endl;
    return false;
}

bool EditJournal::sync() {
    if (descriptor < 0 || !unsynced) return true;
    unsynced = false;
    return ::fsync(descriptor) == 0;
}

void EditJournal::discard() {
    close();
    if (!fileName.empty()) std::remove(fileName.c_str());
}

std::string EditJournal::sealed(const std::string& record) {
    std::ostringstream line;
    line << record << " #" << std::hex << std::setw(8) << std::setfill('0') << checksum(record);
    return line.str();
}

bool EditJournal::read(std::istream& in, Contents& contents) {
    contents = Contents();
    std::string line;
    if (!std::getline(in, line) || line.rfind(headerStart, 0) != 0 ||
        (line.substr(17) != "file" && line.substr(17) != "new") || in.eof()) {
        std::cout << "[ERROR] journal without its header line" << std::endl;
        return false;
    }
    contents.base = line.substr(17) == "file" ? Base::file : Base::fresh;
    for (size_t number = 2; std::getline(in, line); ++number) {
        std::string record;
        // A line without its end was being written when the run ended.
        if (in.eof() || !unsealed(line, record)) {
            contents.damagedLine = number;
            break;
        }
        contents.records.push_back(record);
    }
    return true;
}

size_t EditJournal::replay(const Contents& contents, ObjectBuilt& building, EditHistory& history) {
    size_t made = 0;
    for (const std::string& record : contents.records) {
        if (!makeRecord(record, building, history)) {
            std::cout << "[ERROR] journal record cannot be made, replay stops: " << record
                      << std::endl;
            break;
        }
        ++made;
    }
    return made;
}

}  // namespace velmur
