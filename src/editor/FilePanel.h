#pragma once

#include <string>
#include <vector>

namespace velmur {

class PanelLayer;

// The panel that opens a building or saves it under another name: the folders and the .sav and
// .velmur files of one folder, and a name field. Drawn with Dear ImGui while it is shown; it keeps
// every click and key while shown. Enter or a double click on a file chooses, Esc closes it. Saving
// over another existing building takes a second Enter.
class FilePanel {
public:
    enum class Mode { open, saveAs };
    struct Entry {
        std::string name;
        bool folder = false;
        bool operator==(const Entry& o) const { return name == o.name && folder == o.folder; }
    };

    // The entries of a folder: ".." unless it is the root, its folders, then its .sav and .velmur
    // files, each sorted by name; hidden ones left out. Empty when the folder cannot be read.
    static std::vector<Entry> list(const std::string& folder);
    // The file the name field stands for in that folder: a relative name within the folder, and
    // a name without an extension given ".sav" (when opening: unless it exists as it is). Empty
    // for an empty name.
    static std::string chosenPath(Mode mode, const std::string& folder, const std::string& name);

    // Shown in folder, the name field holding name. currentFile: the building's own file, which
    // a save as replaces without asking; any other existing file is replaced only when asked
    // twice.
    void show(Mode mode, const std::string& folder, const std::string& name = {},
              const std::string& currentFile = {});
    void hide() { shown = false; }
    // Enter pressed: the next frame chooses, whether or not the name field has the keyboard.
    void confirm() { confirmRequested = true; }
    // A character typed: it reaches the name field once the field has the keyboard, so that
    // nothing typed right after the panel opens is lost.
    void type(unsigned int codepoint) { typed.push_back(codepoint); }
    bool isShown() const { return shown; }
    Mode getMode() const { return mode; }
    const std::string& getFolder() const { return folder; }

    // Draws the panel, centred in the window; the path chosen in this frame, else empty (the
    // panel then hides itself).
    std::string draw(PanelLayer& layer, float scale);

private:
    void enter(const std::string& newFolder);

    bool shown = false;
    bool focusName = false;
    bool confirmRequested = false;
    bool nameActive = false;
    std::vector<unsigned int> typed;
    Mode mode = Mode::open;
    std::string folder;
    std::vector<Entry> entries;
    std::string current, replacing;
    char name[512] = {};
};

}  // namespace velmur
