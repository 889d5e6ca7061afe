// The editor's state on screen: the status line along the window's bottom edge and the panel
// of keys, both windows of the GUI.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "editor/ApplicationAddShape.h"
#include "editor/CommandLine.h"
#include "editor/EditorStatus.h"
#include "gui/GUI.h"
#include "gui/WindowText.h"

namespace velmur {

namespace {

// The help panel's corner: top left, clear of the building in the middle of the view.
constexpr int helpMargin = 8;
const Vector4D statusColour(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

// Red, apart from the white of the usual line.
const Vector4D ApplicationAddShape::failureColour(1.0f, 0.35f, 0.3f, 1.0f);

void ApplicationAddShape::initStatus() {
    if (gui == nullptr) return;
    statusWindow = new WindowText();
    gui->addWindow(statusWindow);
    updateStatus();
    statusWindow->setVisible(true);

    helpWindow = new WindowText();
    gui->addWindow(helpWindow);
    helpWindow->setLines(helpLines());
    helpWindow->setVisible(false);
    placeStatus();
}

int ApplicationAddShape::textScale(int windowHeight) {
    return std::max(1, static_cast<int>(std::lround(windowHeight / 720.0)));
}

void ApplicationAddShape::placeStatus() {
    // Texts grow with the window: one font pixel a pixel at 720 lines, two at 1440.
    for (WindowText* text : {statusWindow, helpWindow})
        if (text != nullptr) text->scale = textScale(height);
    if (statusWindow != nullptr) {
        // A band as wide as the window along its bottom edge, away from the building.
        const int band = statusWindow->fittingHeight();
        statusWindow->setPosition(0, height - band);
        statusWindow->setSize(width, band);
    }
    if (helpWindow != nullptr) {
        helpWindow->setPosition(helpMargin, helpMargin);
        helpWindow->setSize(helpWindow->fittingWidth(), helpWindow->fittingHeight());
    }
}

std::vector<std::string> ApplicationAddShape::helpLines() {
    std::istringstream table(CommandLine::keyTable());
    std::string title;
    std::getline(table, title);
    // Entries: a key's line, then the lines that carry on its text further indented.
    std::vector<std::vector<std::string>> entries;
    size_t lineCount = 0;
    for (std::string line; std::getline(table, line); ++lineCount) {
        if (entries.empty() || line.compare(0, 3, "   ") != 0) entries.emplace_back();
        entries.back().push_back(line);
    }
    // Two columns, the first holding the entries that fill half the lines.
    std::vector<std::string> left, right;
    for (const std::vector<std::string>& entry : entries) {
        std::vector<std::string>& column = left.size() * 2 < lineCount ? left : right;
        column.insert(column.end(), entry.begin(), entry.end());
    }
    size_t width = 0;
    for (const std::string& line : left) width = std::max(width, line.size());
    std::vector<std::string> lines = {title};
    for (size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
        std::string line = i < left.size() ? left[i] : "";
        if (i < right.size()) line += std::string(width + 2 - line.size(), ' ') + right[i];
        lines.push_back(line);
    }
    return lines;
}

void ApplicationAddShape::updateStatus() {
    if (statusWindow == nullptr) return;
    if (!failure.empty()) {
        statusWindow->setLines({failure});
        statusWindow->setBoxes({});
        statusWindow->setForeground(failureColour);
        return;
    }
    statusWindow->setForeground(statusColour);
    const EditorStatus status = EditorStatus::of(*this);
    // Both keep their drawing when the content is the same.
    statusWindow->setLines({status.text()});
    statusWindow->setBoxes({{0, status.swatchColumn(), EditorStatus::swatchColumns,
                             Vector4D(status.colour.x, status.colour.y, status.colour.z, 1.0f)}});
}

void ApplicationAddShape::toggleHelp() {
    if (helpWindow != nullptr) helpWindow->setVisible(!helpWindow->isVisible());
}

}  // namespace velmur
