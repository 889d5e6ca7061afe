#pragma once

#include <istream>
#include <string>
#include <vector>

namespace velmur {

class EditHistory;

// The edits made since a building was last saved, one line each, appended to a journal file
// beside the save as they are made, so that a run that ends without saving loses none of them.
// Each record line ends with a checksum: a journal cut short or damaged is read up to its last
// whole record.
//
//     velmur journal 1 file          (edits of the saved file; "new": of a new building)
//     add 1 0 0 0 5 2 #1c0f9a3e     (cell, block id, rotation code, material code)
//     remove 0 0 0 #…
//     fill 0 0 0 9 9 9 0 0 2 #…     (one record per command: see BuildingCommand)
//     undo #…
class EditJournal {
public:
    enum class Base { file, fresh };

    // What a journal file holds.
    struct Contents {
        Base base = Base::fresh;
        std::vector<std::string> records;  // whole records, checksums removed
        // The line number (from 1) where reading stopped on a cut or damaged line; 0: none.
        size_t damagedLine = 0;
    };

    EditJournal() = default;
    ~EditJournal();
    EditJournal(const EditJournal&) = delete;
    EditJournal& operator=(const EditJournal&) = delete;

    // Starts the journal afresh with its header and the given records, replacing an existing
    // one whole.
    [[nodiscard]] bool start(const std::string& fileName, Base base,
                             const std::vector<std::string>& records = {});
    // Appends one record; it reaches the system at once, so it survives the process.
    [[nodiscard]] bool append(const std::string& record);
    // Puts what was appended on the disk when something was; the caller does it every second.
    bool sync();
    // Closes and deletes the journal file.
    void discard();
    bool isOpen() const { return descriptor >= 0; }
    const std::string& name() const { return fileName; }

    // Reads a journal: false, with a log line, when its header is not a journal's.
    [[nodiscard]] static bool read(std::istream& in, Contents& contents);
    // Makes the records again on the history's building; the number made. Stops, with a log
    // line, at the first record that cannot be made.
    static size_t replay(const Contents& contents, EditHistory& history);
    // The record line with its checksum, without the line end.
    static std::string sealed(const std::string& record);

private:
    void close();

    std::string fileName;
    int descriptor = -1;
    bool unsynced = false;
};

}  // namespace velmur
