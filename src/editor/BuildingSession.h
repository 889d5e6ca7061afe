#pragma once

#include <cstddef>
#include <functional>
#include <string>

#include "building/EditHistory.h"
#include "building/EditJournal.h"

namespace velmur {

class ObjectBuilt;

// The edits of a building between two saves: their undo history, their journal beside the
// file (FILE.journal), and whether the building differs from its file.
class BuildingSession {
public:
    explicit BuildingSession(ObjectBuilt& building);
    ~BuildingSession();
    BuildingSession(const BuildingSession&) = delete;
    BuildingSession& operator=(const BuildingSession&) = delete;

    // Once the building holds the file (fileLoaded) or a new building: makes again the edits of
    // a journal left beside the file by an earlier run, loading the file first through loadFile
    // when the journal's edits are of the file; then journals from there. The edits recovered.
    size_t open(const std::string& fileName, bool fileLoaded,
                const std::function<bool()>& loadFile);

    bool undo();
    bool redo();
    // The building was written to the file / read from it: nothing is unsaved any more.
    void saved();
    void loaded();
    // Puts the journal on the disk when a second has passed since the last time.
    void tick(double seconds);
    // At the end of a run: the journal goes when nothing is unsaved, else it keeps the edits for
    // the next run. Logs which.
    void close();

    bool unsaved() const { return history.stateId() != savedState; }
    size_t recovered() const { return recoveredEdits; }
    const EditHistory& getHistory() const { return history; }
    // Told after each edit, undo and redo.
    std::function<void()> onChange;

private:
    void restartJournal(EditJournal::Base base);

    ObjectBuilt& building;
    EditHistory history;
    EditJournal journal;
    std::string journalName;
    unsigned long long savedState = 0;
    double lastSync = 0.0;
    size_t recoveredEdits = 0;
    bool closed = false;
};

}  // namespace velmur
