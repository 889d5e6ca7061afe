/*
 * Reads the program's arguments into a file name, the help and version flags, or one command run
 * without a window, and prints the usage text. commands() holds a single table of each command's
 * name, argument synopsis, summary and handler; parse matches arguments against it, and printUsage
 * walks it twice, first for the synopsis lines and then for the summaries. keyTable and filesTable
 * return the same fixed texts that printUsage appends after the commands.
 */
#include "editor/CommandLine.h"

#include "editor/ExchangeCommands.h"
#include "editor/ScriptCommand.h"

namespace velmur {

namespace {

// Each description starts at column 23, and a continuation line is indented 23 spaces so it lines
// up under the description in a fixed-width terminal.
const char* const keys =
    "Keys and mouse in the editor:\n"
    "  right button         add a block on the face under the\n"
    "                       cursor (removal mode: remove it)\n"
    "  left button          select the object under the cursor\n"
    "  middle button, drag  turn the view about the point under\n"
    "                       the cursor (or the building's centre)\n"
    "  Shift + middle, drag slide the view with the cursor\n"
    "  mouse wheel          move towards / away from the point\n"
    "                       under the cursor\n"
    "  Delete / Insert      removal mode / adding mode\n"
    "  Page Up / Page Down  turn the next block a quarter turn\n"
    "  Tab                  next rotation axis (x, y, z)\n"
    "  Keypad + / -         next / previous block shape\n"
    "  Keypad 8 / 2         next / previous material\n"
    "  Keypad 5             next palette colour to edit\n"
    "  Keypad 9/7 6/4 3/1   more / less red, green, blue\n"
    "  1 - 9                next block: shape 0 to 8\n"
    "  B / L / C            box / line / paint tool: a right\n"
    "                       drag spans the cells, one edit\n"
    "  Shift + right click  paint tool: recolour the blocks joined\n"
    "                       to the clicked one in its material\n"
    "  E                    select tool: a right drag marks a box\n"
    "  Ctrl+C / Ctrl+X      copy / cut the selection\n"
    "  Ctrl+V               paste: a right click places the clip\n"
    "  R / Shift+R          turn / mirror the paste or the\n"
    "                       selection about the rotation axis\n"
    "  Backspace            remove the selected blocks\n"
    "  I                    eyedropper: the block under the\n"
    "                       cursor becomes the next block\n"
    "  N / Shift+N          symmetry on (through the block / the\n"
    "                       face under the cursor) or off\n"
    "  Esc                  back to the single block; drops a\n"
    "                       drag or a paste under way\n"
    "  F3 / F4              save / load the building\n"
    "  Ctrl+S               save the building, as F3\n"
    "  Ctrl+Shift+S         save as: a name in the file panel\n"
    "  Ctrl+O               open: a building in the file panel\n"
    "  Ctrl+N               new building (untitled-N.sav)\n"
    "  Ctrl+1 / 2 / 3       view from the top / front / side\n"
    "  Ctrl+Z               undo the last edit\n"
    "  Ctrl+Y, Ctrl+Shift+Z redo it\n"
    "  F1 / F2              hide / show the back faces\n"
    "  Z / S                move forward / back\n"
    "  arrow keys           turn the point of view\n"
    "  O                    back to the starting point\n"
    "  F                    frame the whole building\n"
    "  H                    show / hide this list of keys\n";

// Laid out as the keys table; a path too long for the first column stands on its own line, with
// its description on the next.
const char* const files =
    "Files (an unset XDG variable stands for the folder in brackets):\n"
    "  $XDG_DATA_HOME/velmur/SaveTest.sav\n"
    "                       the building edited without FILE\n"
    "                       (~/.local/share/velmur/)\n"
    "  FILE.journal         the edits not saved yet, replayed at\n"
    "                       the next start after a crash\n"
    "  $XDG_STATE_HOME/velmur/\n"
    "                       log files, and the journals of\n"
    "                       buildings in folders that cannot be\n"
    "                       written (~/.local/state/velmur/)\n"
    "  $XDG_CONFIG_HOME/velmur/config.def\n"
    "                       settings over the shipped ones, tag\n"
    "                       by tag (~/.config/velmur/)\n"
    "  ../share/velmur/     beside the program: its shaders,\n"
    "                       settings and sample building\n"
    "A copy with a path.def beside it (or in the folder above)\n"
    "reads and writes all of these in the folder it names.\n";

}  // namespace

const char* CommandLine::filesTable() { return files; }

const char* CommandLine::keyTable() { return keys; }

const std::vector<CommandLine::Command>& CommandLine::commands() {
    // Built once on the first call; the reference returned stays valid for the rest of the run,
    // which lets parse keep a pointer into it.
    static const std::vector<Command> known = {
        {"--export-obj", "FILE OUT.obj",
         "the building's outer faces as OBJ, with OUT.mtl holding the palette colours and "
         "OUT-palette.png the palette as a texture (cells, y up)",
         &ExchangeCommands::exportObj},
        {"--export-vox", "FILE OUT.vox",
         "the blocks as MagicaVoxel voxels of their palette colours (other shapes become whole "
         "voxels)",
         &ExchangeCommands::exportVox},
        {"--import-vox", "IN.vox FILE",
         "a MagicaVoxel model as cubes in its colours, its palette kept, saved to FILE",
         &ExchangeCommands::importVox},
        {"--export-gltf", "FILE OUT.glb",
         "the building's outer faces as binary glTF 2.0, a PBR material per colour (cells, y "
         "up)",
         &ExchangeCommands::exportGltf},
        {"--convert", "IN OUT",
         "the building of IN written to OUT: in the compact binary format when OUT ends in "
         ".velmur, as a text save otherwise",
         &ExchangeCommands::convert},
        {"--render", "FILE OUT.png [--size WxH]",
         "a PNG picture of the whole building (default 1280x720), drawn without a display",
         &ExchangeCommands::render},
        {"--script", "SCRIPT.lua FILE",
         "runs a Lua script that edits the building in FILE (a new one when there is none), then "
         "saves it; a script that fails saves nothing",
         &ScriptCommand::run},
    };
    return known;
}

bool CommandLine::parse(int argc, const char* const argv[]) {
    // argv[0], the program's name, is skipped.
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--help" || argument == "-h") {
            help = true;
            continue;
        }
        if (argument == "--version") {
            version = true;
            continue;
        }
        // The names in the table are distinct, so at most one entry matches an argument.
        for (const Command& known : commands())
            if (argument == known.name) command = &known;
        if (command != nullptr) {
            // Everything after the command's name goes to the command, even arguments that look
            // like options: "--help --export-obj a.sav out.obj" gives help set, command set to
            // --export-obj and commandArguments {"a.sav", "out.obj"}.
            commandArguments.assign(argv + i + 1, argv + argc);
            return true;
        }
        // A lone "-" is one character long, so it is taken as a file name rather than an option.
        if (argument.size() > 1 && argument[0] == '-') {
            error = "unknown option: " + argument;
            return false;
        }
        // Only one file may be edited: "a.sav b.sav" fails with "more than one file given: a.sav
        // and b.sav".
        if (!file.empty()) {
            error = "more than one file given: " + file + " and " + argument;
            return false;
        }
        file = argument;
    }
    // With no arguments, file stays empty, which stands for the default save.
    return true;
}

void CommandLine::printUsage(std::ostream& out, const std::string& program) {
    // The synopsis lines come first, one per command, then the command summaries below them.
    out << "Usage: " << program << " [FILE]\n"
        << "       " << program << " --help | --version\n";
    for (const Command& command : commands())
        out << "       " << program << " " << command.name << " " << command.arguments << "\n";
    out << "\nEdits the building in FILE (created at the first save); without FILE, "
           "SaveTest.sav in\n$XDG_DATA_HOME/velmur/.\n";
    // The heading is printed only when there is a command to list under it.
    if (!commands().empty()) {
        out << "\nCommands (no window is opened):\n";
        for (const Command& command : commands())
            out << "  " << command.name << " " << command.arguments << "\n      " << command.summary
                << "\n";
    }
    // Both tables end with their own newline, so the usage ends with one.
    out << "\n" << keys << "\n" << files;
}

}  // namespace velmur
