#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "building/BuildingCommand.h"
#include "building/EditHistory.h"
#include "building/EditJournal.h"
#include "building/ObjectBuilt.h"

namespace velmur {

class InputFile;
class ShaderProgramBase;

// One building being edited and everything that belongs to it: its history of commands, its
// journal beside the file (FILE.journal) and its file name. The document alone opens, saves,
// loads, edits, undoes and redoes; it records which clusters changed, and refresh() uploads
// them once (the frame calls it).
class BuildingDocument {
public:
    // A building of the editor's grid with its first cube, drawn with program (may be null
    // without GL).
    explicit BuildingDocument(ShaderProgramBase* program, int clusterSize = 16);
    ~BuildingDocument();
    BuildingDocument(const BuildingDocument&) = delete;
    BuildingDocument& operator=(const BuildingDocument&) = delete;

    ObjectBuilt& building() { return *object; }
    const ObjectBuilt& building() const { return *object; }

    // How the journal follows the edits: written as they are made (the editor), or only read at
    // open and left as it was (a script, whose edits reach the file only when it saves).
    enum class Journal { write, readOnly };

    // Opens FILE: with loadFile, loads it when it exists (a file that cannot be read is kept,
    // and moved to FILE.unreadable at the first save), else keeps the new building; then makes
    // again the edits of a journal left beside it by an earlier run (loading the file first when
    // they are edits of the file). The journal is journalFile, by default FILE.journal. The
    // number of edits recovered.
    size_t open(const std::string& fileName, Journal journal = Journal::write, bool loadFile = true,
                const std::string& journalFile = {});
    // Whether open found FILE unreadable: the first save moves it aside.
    bool fileUnreadable() const { return keepUnreadableFile; }
    // Writes the building to its file, whole or not at all; the journal starts afresh.
    [[nodiscard]] bool save();
    // Writes the building to newName, which becomes its file, with its journal in journalFile
    // (by default newName.journal); the journal of the former file goes, since its edits are
    // saved. On failure nothing changes.
    [[nodiscard]] bool saveAs(const std::string& newName, const std::string& journalFile = {});
    // Reads the file into the building; on any failure the building stays as it was.
    bool load();

    // Applies the command as one undo step and one journal record; false, with nothing changed,
    // when it changes nothing or cannot be made.
    bool apply(const BuildingCommand& command);
    bool undo();
    bool redo();
    bool canUndo() const { return history.canUndo(); }
    bool canRedo() const { return history.canRedo(); }
    // Whether commands are kept to be undone (by default); a script's never are, and keeping
    // them would cost it a copy of a cluster's mesh for each cell it sets.
    void keepHistory(bool keep) { history.setKeeping(keep); }

    // Uploads the meshes of the clusters changed since the last refresh; without GL, refreshes
    // everything but the upload. False when a mesh could not be made.
    bool refresh();
    // Whether refresh has anything to do.
    bool needsRefresh() const { return pending; }
    // Puts the journal on the disk when a second has passed since the last time.
    void tick(double seconds);
    // At the end of a run: the journal goes when nothing is unsaved, else it keeps the edits.
    void close();

    // Reading and writing a save, shared by the document and the commands that read or write a
    // save without editing it. A read changes the building only when the whole file is sound;
    // a write replaces the file whole or not at all (beforeReplace, when given, runs once the
    // new file is complete and may still refuse the replacement).
    // A save larger than this is refused before it is read. A save holds each cluster's mesh as
    // text, some 56 bytes a triangle, and the grid, a few bytes a block: a building of millions
    // of blocks, each face of each block showing, stays well below.
    static constexpr uint64_t maxSaveBytes = uint64_t(8) << 30;

    enum class FileResult {
        done,
        cannotOpen,
        notAFile,
        notASave,
        unreadable,
        cannotWrite,
        refused,
        cannotReplace
    };
    // A file named *.velmur is written in the compact format; either format is read, whatever
    // the name. Only a regular file of at most maxSaveBytes is read; why tells, in one line, why a
    // file could not be opened or is not one to read (cannotOpen, notAFile). progress, when given,
    // is told how far the work went: the share of the file read, from 0 to 1; or the bytes written
    // so far.
    [[nodiscard]] static FileResult readFile(const std::string& name, ObjectBuilt& building,
                                             bool upload, std::string& why,
                                             const std::function<void(double)>& progress = {});
    [[nodiscard]] static FileResult writeFile(const std::string& name, const ObjectBuilt& building,
                                              const std::function<bool()>& beforeReplace = {},
                                              const std::function<void(uint64_t)>& progress = {});

    // Why the last save or load failed, in one line for the user; empty after one that did not.
    const std::string& failure() const { return lastFailure; }
    const std::string& fileName() const { return name; }
    const std::string& journalFileName() const { return journalName; }
    bool unsaved() const { return history.stateId() != savedState; }
    size_t recovered() const { return recoveredEdits; }
    const EditHistory& getHistory() const { return history; }
    // Whether GL is there to upload meshes; false: loads and refreshes never upload.
    bool withGL = true;
    // Told, while a load reads its file, the share read; while a save writes, the bytes written.
    std::function<void(double)> loadProgress;
    std::function<void(uint64_t)> saveProgress;
    // Told after each edit, undo, redo, save and load.
    std::function<void()> onChange;

private:
    // The rest of a compact file whose first bytes were read.
    static FileResult readCompact(InputFile& file, std::string bytes, ObjectBuilt& building,
                                  bool upload, std::string& why);
    void journalStep(const std::string& record);
    void restartJournal(EditJournal::Base base);
    void changed();
    // Logs the error and keeps what the user is told; false, for the caller to return.
    bool failed(const std::string& logged, const std::string& told);

    std::unique_ptr<ObjectBuilt> object;
    EditHistory history;
    EditJournal journal;
    Journal journalMode = Journal::write;
    std::string name;
    std::string journalName;
    std::string lastFailure;
    unsigned long long savedState = 0;
    double lastSync = 0.0;
    size_t recoveredEdits = 0;
    bool keepUnreadableFile = false;
    bool pending = true;
    bool closed = false;
};

}  // namespace velmur
