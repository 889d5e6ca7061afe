/*
 * Keeps a building's undo history in step with a journal file beside its save, so that edits not
 * yet saved can be replayed after a crash. The constructor makes each history step append its line
 * to the journal and call onChange; open then replays a journal left by an earlier run and
 * rewrites the journal from the records that replayed. savedState holds the history's state id at
 * the last save or load, and unsaved() compares the current id against it. tick flushes the
 * journal at most once a second, and close either keeps the journal for the next run or discards
 * it.
 */
#include "editor/BuildingSession.h"

#include <filesystem>
#include <fstream>
#include <iostream>

#include "building/ObjectBuilt.h"

namespace velmur {

// savedState is taken before any edit, so a session that has made no edit is not unsaved.
BuildingSession::BuildingSession(ObjectBuilt& building) : building(building), history(building) {
    savedState = history.stateId();
    history.onStep = [this](const std::string& line) {
        (void)journal.append(line);
        if (onChange) onChange();
    };
}

BuildingSession::~BuildingSession() { close(); }

// Does nothing until open has set journalName.
void BuildingSession::restartJournal(EditJournal::Base base) {
    if (!journalName.empty()) (void)journal.start(journalName, base);
}

size_t BuildingSession::open(const std::string& fileName, bool fileLoaded,
                             const std::function<bool()>& loadFile) {
    journalName = fileName + ".journal";
    EditJournal::Contents contents;
    std::ifstream in(journalName, std::ios::binary);
    // found is true only when the file opened and parsed as a journal.
    const bool found = in.is_open() && EditJournal::read(in, contents);
    in.close();
    // A file that exists under the journal's name but cannot be parsed is renamed before
    // restartJournal below starts a new journal under that name.
    if (in.is_open() || (!found && std::filesystem::exists(journalName))) {
        // Not a journal: kept aside rather than overwritten.
        std::filesystem::rename(journalName, journalName + ".unreadable");
        std::cout << "[ERROR] journal not readable, kept as: " << journalName << ".unreadable"
                  << std::endl;
    }
    // Edits journalled on top of the file need the file in the building before they replay; when
    // it is not loaded and loadFile fails, the journal is set aside and its contents are dropped.
    if (found && contents.base == EditJournal::Base::file && !fileLoaded && !loadFile()) {
        std::filesystem::rename(journalName, journalName + ".unreadable");
        std::cout << "[ERROR] journal of a file that cannot be read, kept as: " << journalName
                  << ".unreadable" << std::endl;
        contents = EditJournal::Contents();
    }
    // With no journal, the base follows the building: a loaded file gives file, otherwise fresh.
    const EditJournal::Base base =
        found ? contents.base : (fileLoaded ? EditJournal::Base::file : EditJournal::Base::fresh);
    // The state before replay becomes the saved one, so the replayed edits count as unsaved.
    history.clear();
    savedState = history.stateId();
    // The journal is written anew: a damaged tail must not stand between old and new records.
    restartJournal(base);
    if (found) {
        // The step callback is off during replay, so replayed steps are neither appended nor
        // reported one by one; the records are copied below instead.
        history.onStep = nullptr;
        recoveredEdits = EditJournal::replay(contents, building, history);
        history.onStep = [this](const std::string& line) {
            (void)journal.append(line);
            if (onChange) onChange();
        };
        // Copies the first recoveredEdits records of the old journal into the restarted one.
        for (size_t n = 0; n < recoveredEdits; ++n) (void)journal.append(contents.records[n]);
        (void)journal.sync();
        std::cout << "[Information] recovered " << recoveredEdits
                  << " edit(s) from the journal: " << journalName << std::endl;
        // A damagedLine of 0 means the whole journal was read.
        if (contents.damagedLine != 0)
            std::cout << "[Warning] journal damaged from line " << contents.damagedLine
                      << ", the rest is lost" << std::endl;
    }
    return recoveredEdits;
}

bool BuildingSession::undo() { return history.undo(); }

bool BuildingSession::redo() { return history.redo(); }

void BuildingSession::saved() {
    savedState = history.stateId();
    // The building now matches its file, so the journal restarts on the file as its base.
    restartJournal(EditJournal::Base::file);
    recoveredEdits = 0;
    if (onChange) onChange();
}

void BuildingSession::loaded() {
    // The undo steps belonged to the building before the load, so they are dropped.
    history.clear();
    savedState = history.stateId();
    restartJournal(EditJournal::Base::file);
    recoveredEdits = 0;
    if (onChange) onChange();
}

void BuildingSession::tick(double seconds) {
    // seconds is a running clock and lastSync starts at 0: ticks at 0.4, 0.9 and 1.2 sync only at
    // 1.2, and the next sync comes at 2.2 or later.
    if (seconds - lastSync < 1.0) return;
    lastSync = seconds;
    (void)journal.sync();
}

void BuildingSession::close() {
    // closed lets the destructor call close again without effect; a session never opened has no
    // journal name and does nothing.
    if (closed || journalName.empty()) return;
    closed = true;
    if (unsaved()) {
        (void)journal.sync();
        std::cout << "[Information] unsaved edits kept in the journal: " << journalName
                  << std::endl;
        return;
    }
    // Nothing is unsaved, so the journal is not needed by the next run.
    journal.discard();
}

}  // namespace velmur
