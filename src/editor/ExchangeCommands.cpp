#include "editor/ExchangeCommands.h"

#include <iostream>
#include <sstream>

#include "building/BuildingVoxel.h"
#include "building/ObjectBuilt.h"
#include "exchange/BuildingFile.h"
#include "exchange/ExportOBJ.h"
#include "exchange/Palette.h"

namespace velmur {

namespace {

const char* const program = "velmur-addshape";

int failure(const std::string& message) {
    std::cerr << program << ": " << message << std::endl;
    return 1;
}

bool wrongArguments(const std::vector<std::string>& arguments, size_t count, const char* usage,
                    int& code) {
    if (arguments.size() == count) return false;
    code = failure(std::string("usage: ") + program + " " + usage);
    return true;
}

// The engine logs to standard output, which belongs to the command's report here: its lines
// are kept aside while the command runs.
class QuietEngine {
public:
    QuietEngine() : previous(std::cout.rdbuf(captured.rdbuf())), report(previous) {}
    ~QuietEngine() { std::cout.rdbuf(previous); }
    QuietEngine(const QuietEngine&) = delete;
    QuietEngine& operator=(const QuietEngine&) = delete;

private:
    std::ostringstream captured;
    std::streambuf* previous;

public:
    std::ostream report;
};

// A building of the editor's grid with the palette's materials, freed with its meshes.
struct Building {
    Building() {
        BuildingVoxel::init();
        Palette::registerMaterials();
    }
    ~Building() { object.releaseAvatars(); }
    Building(const Building&) = delete;
    Building& operator=(const Building&) = delete;
    ObjectBuilt object{16};
};

}  // namespace

int ExchangeCommands::exportObj(const std::vector<std::string>& arguments) {
    int code = 0;
    if (wrongArguments(arguments, 2, "--export-obj FILE OUT.obj", code)) return code;
    QuietEngine engine;
    Building building;
    std::string error;
    if (!BuildingFile::read(arguments[0], building.object, error)) return failure(error);
    ExportOBJ exporter;
    if (!exporter.write(building.object, arguments[1], error)) return failure(error);
    engine.report << "wrote " << arguments[1] << " (" << exporter.triangleCount
                  << " triangles) and " << ExportOBJ::mtlNameFor(arguments[1]) << std::endl;
    return 0;
}

int ExchangeCommands::exportVox(const std::vector<std::string>&) { return failure("not yet"); }
int ExchangeCommands::importVox(const std::vector<std::string>&) { return failure("not yet"); }
int ExchangeCommands::render(const std::vector<std::string>&) { return failure("not yet"); }

}  // namespace velmur
