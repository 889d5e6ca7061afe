#pragma once

#include <string>
#include <vector>

namespace velmur {

class PanelLayer;

// The panel that opens a building or saves it under another name: the folders and the .sav
// files of one folder, and a name field. Drawn with Dear ImGui while it is shown; it keeps every
// click and key while shown. Enter or a double click on a file chooses, Esc closes it.
class FilePanel {
public:
    enum class Mode { open, saveAs };
    struct Entry {
        std::string name;
        bool folder = false;
        bool operator==(const Entry& o) const { return name == o.name && folder == o.folder; }
    };

    // The entries of a folder: ".." unless it is the root, its folders, then its .sav files,
    // each sorted by name; hidden ones left out. Empty when the folder cannot be read.
    static std::vector<Entry> list(const std::string& folder);
    // The file the name field stands for in that folder: a relative name within the folder, and
    // a name without an extension given ".sav" (when opening: unless it exists as it is). Empty
    // for an empty name.
    static std::string chosenPath(Mode mode, const std::string& folder, const std::string& name);

    void show(Mode mode, const std::string& folder, const std::string& name = {});
    void hide() { shown = false; }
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
    Mode mode = Mode::open;
    std::string folder;
    std::vector<Entry> entries;
    char name[512] = {};
};

}  // namespace velmur
