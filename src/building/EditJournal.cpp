/*
 * Keeps a building's edits as text lines, each sealed with a checksum. start writes the header and
 * any given records whole through AtomicFile, then reopens the file for appending. append writes
 * each sealed line straight to the descriptor, and sync calls fsync only when something was
 * appended since the last one. read collects records up to the first cut or damaged line, and
 * replay hands them in order to an EditHistory as undo, redo or an applied command.
 */
#include "building/EditJournal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>

#include "building/BuildingCommand.h"
#include "building/EditHistory.h"
#include "core/AtomicFile.h"

namespace velmur {

namespace {

// Seventeen characters long: read takes the base word from the text after them.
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
        // A write that returns zero or fails gives false; what reached the file of that line stays
        // there, and read stops at it.
        if (n <= 0) return false;
        written += static_cast<size_t>(n);
    }
    return true;
}

// A record line without its checksum, or false when the line is not a whole record.
bool unsealed(const std::string& line, std::string& record) {
    const size_t mark = line.rfind(" #");
    // The checksum is eight hex digits after " #", so the line must end ten characters after the
    // mark: "undo #" with eight digits has the mark at 4 and length 14.
    if (mark == std::string::npos || line.size() != mark + 10) return false;
    std::uint32_t stored = 0;
    std::istringstream hex(line.substr(mark + 2));
    // Characters left after the hex digits leave the stream short of its end, and the line is
    // refused.
    if (!(hex >> std::hex >> stored) || !hex.eof()) return false;
    record = line.substr(0, mark);
    // rfind splits at the last " #", so a record that itself holds " #" keeps it.
    return checksum(record) == stored;
}

bool makeRecord(const std::string& record, EditHistory& history) {
    if (record == "undo") return history.undo();
    if (record == "redo") return history.redo();
    BuildingCommand command;
    std::string error;
    return BuildingCommand::fromRecord(record, command, error) && history.apply(command);
}

}  // namespace

EditJournal::~EditJournal() { close(); }

void EditJournal::close() {
    if (descriptor < 0) return;
    // Pending appends reach the disk before the descriptor closes.
    sync();
    ::close(descriptor);
    descriptor = -1;
}

bool EditJournal::start(const std::string& name, Base base,
                        const std::vector<std::string>& records) {
    close();
    fileName = name;
    // Written whole beside the old journal first: a crash while it is rewritten loses nothing.
    std::string text = std::string(headerStart) + (base == Base::file ? "file" : "new") + "\n";
    for (const std::string& record : records) text += sealed(record) + "\n";
    std::string error;
    if (AtomicFile::writeWhole(name, text, error))
        descriptor = ::open(name.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (descriptor < 0) {
        std::cout << "[ERROR] unable to open journal: " << name << std::endl;
        return false;
    }
    return true;
}

bool EditJournal::append(const std::string& record) {
    if (descriptor < 0) return false;
    // Set before the write, so the next sync runs fsync even when the write fails.
    unsynced = true;
    if (writeAll(descriptor, sealed(record) + "\n")) return true;
    std::cout << "[ERROR] unable to write journal: " << fileName << std::endl;
    return false;
}

bool EditJournal::sync() {
    // The flag clears before fsync, so a failing fsync is reported once and not tried again by the
    // next call.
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
    // eof after the header means the header line had no line end.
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

size_t EditJournal::replay(const Contents& contents, EditHistory& history) {
    size_t made = 0;
    for (const std::string& record : contents.records) {
        if (!makeRecord(record, history)) {
            std::cout << "[ERROR] journal record cannot be made, replay stops: " << record
                      << std::endl;
            break;
        }
        ++made;
    }
    return made;
}

}  // namespace velmur
