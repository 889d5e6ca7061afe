/*
 * Draws a modal ImGui panel that picks a building to open or a name to save as. show sets the
 * mode, the name buffer and the starting folder; enter turns a folder into an absolute, normalised
 * path and lists it; draw, called each frame, shows the listing and the name field and returns a
 * path only in the frame in which the choice is made, and empty in all others. chosenPath turns
 * the typed name into a path, and replacing holds an existing file that a second Save must confirm
 * before it is returned.
 */
#include "editor/FilePanel.h"

#include <imgui.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iostream>

#include "building/CompactBuilding.h"
#include "gui/PanelLayer.h"

namespace velmur {

namespace fs = std::filesystem;

namespace {

constexpr const char* saveExtension = ".sav";

}  // namespace

// Lists folders first, then files ending in the save or compact extension, each sorted by name,
// with ".." on top unless the folder is the root; hidden names are left out.
std::vector<FilePanel::Entry> FilePanel::list(const std::string& folder) {
    std::vector<Entry> folders, files;
    std::error_code error;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, error);
    // A folder that cannot be opened lists as empty; an error partway keeps what was listed so
    // far.
    if (error) return {};
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        const std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue;
        std::error_code kind;
        if (it->is_directory(kind))
            folders.push_back({name, true});
        else if ((it->path().extension() == saveExtension ||
                  it->path().extension() == CompactBuilding::extension) &&
                 it->is_regular_file(kind))
            files.push_back({name, false});
    }
    const auto byName = [](const Entry& a, const Entry& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    std::vector<Entry> entries;
    const fs::path path(folder);
    // "/" has an empty relative path, so it gets no ".."; "/home" gets one.
    if (path.has_relative_path() && path.relative_path() != "." && path != path.root_path())
        entries.push_back({"..", true});
    entries.insert(entries.end(), folders.begin(), folders.end());
    entries.insert(entries.end(), files.begin(), files.end());
    return entries;
}

std::string FilePanel::chosenPath(Mode mode, const std::string& folder, const std::string& name) {
    // An empty name chooses nothing.
    if (name.empty()) return {};
    fs::path path(name);
    if (path.is_relative()) path = fs::path(folder) / path;
    std::error_code error;
    // A name without its extension stands for the save of that name, unless it names a file or
    // a folder as it is.
    if (!path.has_extension() && (mode == Mode::saveAs || !fs::exists(path, error)))
        path += saveExtension;
    // Normalised so that paths compare equal with current and replacing, e.g. "/b/./x.sav" becomes
    // "/b/x.sav".
    return path.lexically_normal().string();
}

void FilePanel::show(Mode newMode, const std::string& newFolder, const std::string& newName,
                     const std::string& currentFile) {
    mode = newMode;
    // Normalised as chosenPath's result is, so saving again over the current file asks no
    // confirmation.
    current =
        currentFile.empty() ? std::string() : fs::path(currentFile).lexically_normal().string();
    // A pending question about replacing a file does not carry over to a new showing.
    replacing.clear();
    shown = true;
    focusName = true;
    // snprintf cuts a name longer than the buffer and always ends it with a terminator.
    std::snprintf(name, sizeof name, "%s", newName.c_str());
    enter(newFolder);
}

void FilePanel::enter(const std::string& newFolder) {
    std::error_code error;
    const fs::path absolute = fs::absolute(newFolder, error);
    // When the absolute path cannot be found, the folder is kept as given.
    folder = (error ? fs::path(newFolder) : absolute).lexically_normal().string();
    // A folder path keeps no trailing separator, except the root itself.
    if (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    entries = list(folder);
}

std::string FilePanel::draw(PanelLayer& layer, float scale) {
    if (!shown) return {};
    layer.coverAll();
    const ImGuiIO& io = ImGui::GetIO();
    // A fixed size, scaled, centred on the display.
    const ImVec2 size(520.0f * scale, 380.0f * scale);
    ImGui::SetNextWindowPos(
        ImVec2((io.DisplaySize.x - size.x) / 2, (io.DisplaySize.y - size.y) / 2));
    ImGui::SetNextWindowSize(size);
    ImGui::SetNextWindowFocus();
    const char* title = mode == Mode::open ? "Open a building" : "Save the building as";
    ImGui::Begin(title, nullptr,
                 ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                     ImGuiWindowFlags_NoSavedSettings);
    ImGui::TextUnformatted(folder.c_str());
    std::string chosen;
    // The name field and the buttons, and the question before replacing a file.
    const float footer = ImGui::GetFrameHeightWithSpacing() * (replacing.empty() ? 2.0f : 3.0f);
    ImGui::BeginChild("entries", ImVec2(0, -footer), true);
    std::string next;
    bool doubleClicked = false;
    for (const Entry& entry : entries) {
        const std::string label = entry.folder ? entry.name + "/" : entry.name;
        // The file whose name is in the field is shown selected.
        const bool named = !entry.folder && entry.name == name;
        if (ImGui::Selectable(label.c_str(), named, ImGuiSelectableFlags_AllowDoubleClick)) {
            if (entry.folder) {
                next = entry.name == ".." ? fs::path(folder).parent_path().string()
                                          : (fs::path(folder) / entry.name).string();
            } else {
                std::snprintf(name, sizeof name, "%s", entry.name.c_str());
                if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left)) doubleClicked = true;
            }
        }
    }
    ImGui::EndChild();
    // The folder changes only after the list is drawn, since enter replaces the entries the loop
    // iterates over.
    if (!next.empty()) enter(next);

    ImGui::TextUnformatted("Name");
    ImGui::SameLine();
    if (focusName) {
        ImGui::SetKeyboardFocusHere();
        focusName = false;
    }
    // nameActive is from the previous frame: characters queued in typed reach ImGui only while the
    // name field has the keyboard.
    if (nameActive) {
        for (unsigned int c : typed) ImGui::GetIO().AddInputCharacter(c);
        typed.clear();
    }
    ImGui::SetNextItemWidth(-1.0f);
    const bool entered =
        ImGui::InputText("##name", name, sizeof name, ImGuiInputTextFlags_EnterReturnsTrue);
    nameActive = ImGui::IsItemActive();
    // The warning shows only while the name still resolves to the file awaiting confirmation;
    // editing the name hides it.
    if (!replacing.empty() && chosenPath(mode, folder, name) == replacing)
        ImGui::TextColored(ImVec4(1.0f, 0.6f, 0.3f, 1.0f), "%s exists: Save again to replace it",
                           fs::path(replacing).filename().c_str());
    const bool confirmed = ImGui::Button(mode == Mode::open ? "Open" : "Save");
    ImGui::SameLine();
    const bool cancelled =
        ImGui::Button("Cancel") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape));
    // An Enter waits for what was typed before it.
    const bool requested = confirmRequested && typed.empty();
    if (requested) confirmRequested = false;
    if (entered || confirmed || doubleClicked || requested) {
        const std::string path = chosenPath(mode, folder, name);
        std::error_code error;
        // A name that resolves to a folder is not chosen but entered.
        if (fs::is_directory(path, error)) {
            // A folder's name goes into the folder, as a click on it would.
            enter(path);
            name[0] = '\0';
            focusName = true;
        } else if (mode == Mode::saveAs && path != current && path != replacing &&
                   fs::exists(path, error)) {
            // Another building is not written over at the first asking.
            replacing = path;
            focusName = true;
            std::cout << "[Information] " << path << " exists: save again to replace it"
                      << std::endl;
        } else {
            chosen = path;
        }
    }
    ImGui::End();
    // The panel hides after a choice or a cancel; the caller gets the path in that frame only.
    if (cancelled || !chosen.empty()) shown = false;
    return chosen;
}

}  // namespace velmur
