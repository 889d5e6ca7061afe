/*
 * Keeps one building under edit together with its undo history, a save file and an edit journal,
 * and keeps all three in step. Each step the history reports goes to journalStep, which appends
 * its record to the journal in write mode and marks the building changed. open loads the save,
 * replays any journal over it, and writes the journal anew. save and saveAs write through a
 * temporary file that then replaces the target, and restart the journal from the saved file.
 * savedState, taken from the history after each open, load or save, is what decides at close
 * whether the journal is kept or discarded.
 */
#include "building/BuildingDocument.h"

#include <filesystem>
#include <iostream>

#include "building/CompactBuilding.h"
#include "core/AtomicFile.h"
#include "core/InputFile.h"
#include "core/ProgressOutput.h"

namespace velmur {

namespace {

bool exists(const std::string& name) {
    // The error_code overload does not throw, so a path that cannot be checked counts as absent.
    std::error_code error;
    return std::filesystem::exists(name, error);
}

// Moves a file aside rather than overwriting it; false when it could not be moved.
bool keepAside(const std::string& name, const std::string& aside) {
    std::error_code error;
    // If the rename fails, the file stays where it was.
    std::filesystem::rename(name, aside, error);
    return !error;
}

// The first cube is there before the history listens: it is no step to undo.
std::unique_ptr<ObjectBuilt> newBuilding(ShaderProgramBase* program, int clusterSize) {
    auto building = std::make_unique<ObjectBuilt>(clusterSize);
    building->shaderProgram = program;
    (void)building->setup();
    return building;
}

}  // namespace

BuildingDocument::BuildingDocument(ShaderProgramBase* program, int clusterSize)
    : object(newBuilding(program, clusterSize)), history(*object) {
    // A fresh document counts as saved until its first step.
    savedState = history.stateId();
    // From here on, every step the history reports is journaled and marks the building changed.
    history.onStep = [this](const std::string& record) { journalStep(record); };
}

BuildingDocument::~BuildingDocument() {
    // Closes first, so the journal is synced or discarded while the building still exists.
    close();
    // The world may still hold the compound: whoever added it there takes it out first.
    object->releaseAvatars();
}

void BuildingDocument::journalStep(const std::string& record) {
    // In any other mode the record is dropped, but the building is still marked changed.
    if (journalMode == Journal::write) (void)journal.append(record);
    changed();
}

void BuildingDocument::changed() {
    // The picks that follow at once (the tool's marker) see the changed clusters; their upload
    // waits for the frame.
    object->refreshWithoutUpload();
    // The mesh upload waits for refresh, which looks at this flag.
    pending = true;
    if (onChange) onChange();
}

void BuildingDocument::restartJournal(EditJournal::Base base) {
    // The empty name that open and saveAs set for a while blocks the restarts that load and save
    // would otherwise make.
    if (journalMode == Journal::write && !journalName.empty())
        (void)journal.start(journalName, base);
}

size_t BuildingDocument::open(const std::string& fileName, Journal mode, bool loadFile,
                              const std::string& journalFileName) {
    name = fileName;
    journalMode = mode;
    // Set once the journal is read: the loads below must not start it afresh before that.
    journalName.clear();
    const std::string journalFile =
        journalFileName.empty() ? fileName + ".journal" : journalFileName;
    bool fileLoaded = false;
    if (loadFile) {
        if (!exists(fileName)) {
            std::cout << "[Information] new building, written at the first save: " << fileName
                      << std::endl;
        } else {
            fileLoaded = load();
            // A file that exists but fails to load is marked, so the first save moves it aside
            // instead of overwriting it.
            keepUnreadableFile = !fileLoaded;
        }
    }

    EditJournal::Contents contents;
    bool found = false, opened = false;
    {
        // A journal is text the editor wrote; what is not a file, or is larger than any save,
        // is no journal of ours.
        InputFile in;
        std::string why;
        opened = in.open(journalFile, maxSaveBytes, "journal", why);
        // Only a refused open is reported; having no journal at all is normal.
        if (!opened && in.refused()) std::cout << "[ERROR] " << why << std::endl;
        found = opened && EditJournal::read(in.stream(), contents);
    }
    // In write mode, anything at the journal's path that is not a readable journal is moved aside,
    // so the start below does not overwrite it.
    if (mode == Journal::write && (opened || exists(journalFile)) && !found) {
        // Not a journal: kept aside rather than overwritten.
        (void)keepAside(journalFile, journalFile + ".unreadable");
        std::cout << "[ERROR] journal not readable, kept as: " << journalFile << ".unreadable"
                  << std::endl;
    }
    bool replayable = found;
    // A journal based on the file needs that file, so it is loaded now if it was not already; if
    // that fails, the journal's edits cannot be replayed. journalName is still empty, so this load
    // does not restart the journal.
    if (found && contents.base == EditJournal::Base::file && !fileLoaded && !load()) {
        if (mode == Journal::write) (void)keepAside(journalFile, journalFile + ".unreadable");
        std::cout << "[ERROR] journal of a file that cannot be read, kept as: " << journalFile
                  << ".unreadable" << std::endl;
        replayable = false;
    }
    // The new journal's base is the old journal's when it replays, otherwise the file if one
    // loaded, otherwise a fresh building.
    const EditJournal::Base base =
        replayable ? contents.base
                   : (fileLoaded ? EditJournal::Base::file : EditJournal::Base::fresh);
    journalName = journalFile;
    // Undo cannot reach back before what was opened, and savedState is taken before the replay, so
    // replayed edits count as unsaved.
    history.clear();
    savedState = history.stateId();
    recoveredEdits = 0;
    if (replayable) {
        // The callback is removed during the replay so the records being read are not appended
        // again, one by one.
        history.onStep = nullptr;
        recoveredEdits = EditJournal::replay(contents, history);
        history.onStep = [this](const std::string& record) { journalStep(record); };
    }
    // The journal is written anew, whole: a damaged tail must not stand between old and new
    // records. A script's journal stays as it was until its edits are saved.
    if (mode == Journal::write) {
        // Only the records that replayed are written back: of 10 records of which 7 replay, the
        // new journal holds those 7 on the same base. With no replay it starts empty.
        const std::vector<std::string> kept(contents.records.begin(),
                                            contents.records.begin() + recoveredEdits);
        (void)journal.start(journalName, base, kept);
    }
    if (replayable) {
        std::cout << "[Information] recovered " << recoveredEdits
                  << " edit(s) from the journal: " << journalName << std::endl;
        if (contents.damagedLine != 0)
            std::cout << "[Warning] journal damaged from line " << contents.damagedLine
                      << ", the rest is lost" << std::endl;
    }
    // Called once, so the opened building's meshes and onChange listeners are updated.
    changed();
    return recoveredEdits;
}

BuildingDocument::FileResult BuildingDocument::writeFile(
    const std::string& fileName, const ObjectBuilt& building,
    const std::function<bool()>& beforeReplace, const std::function<void(uint64_t)>& progress) {
    // The data goes to a temporary file beside the target (save reports it as name.tmp); the
    // target itself changes only at replace.
    AtomicFile file(fileName);
    if (!file.isOpen()) return FileResult::cannotOpen;
    bool written = false;
    // The compact format is chosen by the file name and encoded in memory first, so progress is
    // reported once, with the total size.
    if (CompactBuilding::isCompactName(fileName)) {
        std::string bytes, error;
        if (!CompactBuilding::write(building, bytes, error)) {
            std::cout << "[ERROR] compact building file not written: " << error << std::endl;
            return FileResult::cannotWrite;
        }
        written = file.stream().write(bytes.data(), std::streamsize(bytes.size())).good();
        if (progress) progress(bytes.size());
    } else if (progress) {
        // Counts the bytes as save writes them; the flush pushes the last bytes through before the
        // check.
        ProgressOutput counter(file.stream().rdbuf(), progress);
        std::ostream out(&counter);
        written = building.save(out) && out.flush().good();
    } else {
        written = building.save(file.stream());
    }
    // finish comes before beforeReplace, so moving an unreadable file aside happens only once the
    // new data is fully written.
    if (!written || !file.finish()) return FileResult::cannotWrite;
    if (beforeReplace && !beforeReplace()) return FileResult::refused;
    return file.replace() ? FileResult::done : FileResult::cannotReplace;
}

BuildingDocument::FileResult BuildingDocument::readCompact(InputFile& file, std::string bytes,
                                                           ObjectBuilt& building, bool upload,
                                                           std::string& why) {
    // The size is checked before the whole file is read into memory.
    if (file.size() > CompactBuilding::maxFileBytes) {
        std::cout << "[ERROR] compact building file larger than any: " << file.size() << " bytes"
                  << std::endl;
        return FileResult::unreadable;
    }
    // The word read took the magic's last byte, a line end, with it.
    file.stream().get();
    std::string error;
    if (!file.readRest(bytes, error)) {
        why = error;
        return FileResult::cannotOpen;
    }
    if (!CompactBuilding::read(bytes.data(), bytes.size(), building, error)) {
        std::cout << "[ERROR] " << error << std::endl;
        return FileResult::unreadable;
    }
    // Without upload only the data is read; with upload, refreshLoaded must succeed as well.
    return !upload || building.refreshLoaded() ? FileResult::done : FileResult::unreadable;
}

BuildingDocument::FileResult BuildingDocument::readFile(
    const std::string& fileName, ObjectBuilt& building, bool upload, std::string& why,
    const std::function<void(double)>& progress) {
    InputFile file;
    if (!file.open(fileName, maxSaveBytes, "building save", why))
        return file.refused() ? FileResult::notAFile : FileResult::cannotOpen;
    if (progress) file.onProgress(progress);
    std::istream& in = file.stream();
    std::string word;
    // The class name, or the start of some other file: no need to read a long word whole.
    in.width(32);
    in >> word;
    // The magic is compared without its terminating zero; its line end, which ends the word, is
    // put back at the front of the bytes passed on.
    if (word == std::string(CompactBuilding::magic, sizeof CompactBuilding::magic - 1))
        return readCompact(file, word + '\n', building, upload, why);
    if (word != ObjectBuilt::getClassName()) return FileResult::notASave;
    // The building's load is all-or-nothing: on failure the building stays as it was.
    const bool loaded = upload ? building.load(in) : building.loadData(in);
    return loaded && !file.overran() ? FileResult::done : FileResult::unreadable;
}

bool BuildingDocument::save() {
    std::cout << "[Information] save name for buildingobject: " << name << std::endl;
    // A named file that could not be read may still be worth something to its owner: the first
    // save keeps it aside instead of replacing it.
    const std::string aside = name + ".unreadable";
    const auto keepUnreadable = [&] {
        if (!keepUnreadableFile || !exists(name)) return true;
        if (!keepAside(name, aside)) return false;
        std::cout << "[Information] unreadable file kept as: " << aside << std::endl;
        return true;
    };
    // After this call lastFailure holds nothing on success, or this call's message on failure.
    lastFailure.clear();
    switch (writeFile(name, *object, keepUnreadable, saveProgress)) {
        case FileResult::cannotOpen:
            return failed("unable to open save file: " + name + ".tmp",
                          "cannot create " + name + ".tmp");
        case FileResult::cannotWrite:
            return failed("unable to write save file: " + name + ".tmp",
                          "cannot write " + name + ".tmp");
        case FileResult::refused:
            return failed("unable to keep the unreadable file aside: " + aside,
                          "cannot move the unreadable file aside to " + aside);
        case FileResult::cannotReplace:
            return failed("unable to replace save file: " + name, "cannot replace " + name);
        default:
            break;
    }
    // The written file is readable now, the document counts as saved, and the journal switches to
    // write mode and starts again, empty, from the file.
    keepUnreadableFile = false;
    savedState = history.stateId();
    journalMode = Journal::write;
    restartJournal(EditJournal::Base::file);
    recoveredEdits = 0;
    changed();
    return true;
}

bool BuildingDocument::saveAs(const std::string& newName, const std::string& journalFile) {
    const std::string oldName = name, oldJournal = journalName;
    const bool oldKeep = keepUnreadableFile;
    name = newName;
    keepUnreadableFile = false;
    // Not restarted by save: the journal moves to the new file below.
    journalName.clear();
    // On failure the old name, journal and unreadable-file mark are restored, so the document goes
    // on as before.
    if (!save()) {
        name = oldName;
        journalName = oldJournal;
        keepUnreadableFile = oldKeep;
        return false;
    }
    // The old journal is discarded only in write mode, since only then was it this document's own.
    if (journalMode == Journal::write) journal.discard();
    journalName = journalFile.empty() ? newName + ".journal" : journalFile;
    restartJournal(EditJournal::Base::file);
    // Lets close handle the new journal even if the old one was closed.
    closed = false;
    return true;
}

bool BuildingDocument::load() {
    std::cout << "[Information] load name for buildingobject: " << name << std::endl;
    std::string why;
    lastFailure.clear();
    switch (readFile(name, *object, withGL, why, loadProgress)) {
        case FileResult::cannotOpen:
            return failed("unable to open save file: " + name, "cannot open " + name);
        case FileResult::notAFile:
            return failed("unable to open save file: " + why, why);
        case FileResult::notASave:
            return failed("loading objectbuilt is not of the expected class",
                          name + " is not a building's save");
        case FileResult::unreadable:
            return failed("loading objectbuilt failed", name + " is damaged or cut short");
        default:
            break;
    }
    // After a load nothing can be undone, and the journal starts again from the file unless
    // journalName is empty, as it is during open.
    history.clear();
    savedState = history.stateId();
    restartJournal(EditJournal::Base::file);
    recoveredEdits = 0;
    changed();
    return true;
}

bool BuildingDocument::failed(const std::string& logged, const std::string& told) {
    std::cout << "[ERROR] " << logged << std::endl;
    lastFailure = told;
    return false;
}

bool BuildingDocument::apply(const BuildingCommand& command) { return history.apply(command); }

bool BuildingDocument::undo() { return history.undo(); }

bool BuildingDocument::redo() { return history.redo(); }

bool BuildingDocument::refresh() {
    if (!pending) return true;
    // Cleared before the work, so a failed refresh is not retried until the next change.
    pending = false;
    if (!withGL) {
        object->refreshWithoutUpload();
        return true;
    }
    if (object->refreshCompound()) return true;
    std::cout << "[ERROR] building meshes not refreshed after an edit" << std::endl;
    return false;
}

void BuildingDocument::tick(double seconds) {
    // Syncs at most once per second of the given clock: after a sync at 0, tick(0.5) does nothing
    // and tick(1.0) syncs again.
    if (seconds - lastSync < 1.0) return;
    lastSync = seconds;
    (void)journal.sync();
}

void BuildingDocument::close() {
    // Runs once, and only for a journal this document writes.
    if (closed || journalName.empty() || journalMode != Journal::write) return;
    closed = true;
    // Unsaved edits stay on disk in the journal for the next open to replay; otherwise the journal
    // is discarded.
    if (unsaved()) {
        (void)journal.sync();
        std::cout << "[Information] unsaved edits kept in the journal: " << journalName
                  << std::endl;
        return;
    }
    journal.discard();
}

}  // namespace velmur
