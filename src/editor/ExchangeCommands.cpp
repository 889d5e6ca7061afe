/*
 * Runs the commands that convert, export, import or render a building without a window. Each
 * checks its argument count, then sets up a QuietEngine that holds back the engine's standard
 * output, Services that end the registries afterwards, and a Building, reads or writes through the
 * exchange classes while a progress bar advances, and writes its summary on engine.report. A
 * failure ends the bar's line and returns exit code 1 through failure. The order of the locals
 * matters: they are destroyed in reverse, so the building's meshes go before Services ends the
 * registries, and standard output is restored last.
 */
#include "editor/ExchangeCommands.h"

#include <iomanip>
#include <iostream>
#include <sstream>

#include "app/FileLocations.h"
#include "building/BuildingVoxel.h"
#include "building/CompactBuilding.h"
#include "building/ObjectBuilt.h"
#include "editor/CommandSupport.h"
#include "exchange/BuildingFile.h"
#include "exchange/BuildingPicture.h"
#include "exchange/ExportGLTF.h"
#include "exchange/ExportOBJ.h"
#include "exchange/Palette.h"
#include "exchange/VoxExchange.h"
#include "exchange/VoxFile.h"

namespace velmur {

namespace {

using command::failure;
using command::program;
using command::QuietEngine;
using command::Services;

bool wrongArguments(const std::vector<std::string>& arguments, size_t count, const char* usage,
                    int& code) {
    if (arguments.size() == count) return false;
    code = failure(std::string("usage: ") + program + " " + usage);
    return true;
}

// A building of the editor's grid with the palette's materials, freed with its meshes.
struct Building {
    Building() {
        // The voxel tables and palette materials are set up and the shader program assigned before
        // any file is read into object.
        BuildingVoxel::init();
        Palette::registerMaterials();
        object.shaderProgram = BuildingFile::blockProgram();
    }
    // Runs while the registries still exist, since Services is declared before Building in each
    // command.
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
    Services services;
    Building building;
    std::string error;
    ProgressBar bar("exporting " + arguments[1]);
    // The progress bar's fractions are fixed steps, not measured: half once the file is read.
    if (!BuildingFile::read(arguments[0], building.object, error)) return failure(bar, error);
    bar.update(0.5);
    ExportOBJ exporter;
    if (!exporter.write(building.object, arguments[1], error)) return failure(bar, error);
    bar.finish();
    // engine.report writes to the standard output saved by QuietEngine, since std::cout is held
    // back while the engine is quiet.
    engine.report << "wrote " << arguments[1] << " (" << exporter.triangleCount
                  << " triangles) and " << ExportOBJ::mtlNameFor(arguments[1]) << std::endl;
    return 0;
}

int ExchangeCommands::exportGltf(const std::vector<std::string>& arguments) {
    int code = 0;
    if (wrongArguments(arguments, 2, "--export-gltf FILE OUT.glb", code)) return code;
    QuietEngine engine;
    Services services;
    Building building;
    std::string error;
    ProgressBar bar("exporting " + arguments[1]);
    if (!BuildingFile::read(arguments[0], building.object, error)) return failure(bar, error);
    bar.update(0.5);
    ExportGLTF exporter;
    if (!exporter.write(building.object, arguments[1], error)) return failure(bar, error);
    bar.finish();
    engine.report << "wrote " << arguments[1] << " (" << exporter.triangleCount << " triangles in "
                  << exporter.colourCount << (exporter.colourCount == 1 ? " colour)" : " colours)")
                  << std::endl;
    return 0;
}

int ExchangeCommands::exportVox(const std::vector<std::string>& arguments) {
    int code = 0;
    if (wrongArguments(arguments, 2, "--export-vox FILE OUT.vox", code)) return code;
    QuietEngine engine;
    Services services;
    Building building;
    std::string error;
    ProgressBar bar("exporting " + arguments[1]);
    if (!BuildingFile::read(arguments[0], building.object, error)) return failure(bar, error);
    // 0.6 once the file is read, 0.8 once the voxels are built.
    bar.update(0.6);
    VoxExchange::Report report;
    const VoxFile file = VoxExchange::toVox(building.object, report);
    bar.update(0.8);
    // The file is written only after the whole conversion has succeeded.
    if (!file.writeFile(arguments[1], error)) return failure(bar, error);
    bar.finish();
    engine.report << "wrote " << arguments[1] << ": " << report.blocks << " voxels in "
                  << report.models << (report.models == 1 ? " model" : " models") << std::endl;
    // These notes appear only when some block was changed to fit the format.
    if (report.flattened > 0)
        engine.report << report.flattened
                      << " blocks of other shapes than the cube written as whole voxels"
                      << std::endl;
    if (report.recoloured > 0)
        engine.report << report.recoloured
                      << " blocks of colour 255, which the format cannot hold, written in the "
                         "nearest other colour"
                      << std::endl;
    return 0;
}

int ExchangeCommands::convert(const std::vector<std::string>& arguments) {
    int code = 0;
    if (wrongArguments(arguments, 2, "--convert IN OUT", code)) return code;
    QuietEngine engine;
    Services services;
    Building building;
    std::string error;
    ProgressBar bar("converting " + arguments[0]);
    if (!BuildingFile::read(arguments[0], building.object, error)) return failure(bar, error);
    bar.update(0.5);
    // BuildingFile::write picks the format from the name; isCompactName below asks the same
    // question only to tell which in the report.
    if (!BuildingFile::write(arguments[1], building.object, error)) return failure(bar, error);
    bar.finish();
    engine.report << "wrote " << arguments[1] << ": " << building.object.getBlockCount()
                  << (building.object.getBlockCount() == 1 ? " block" : " blocks")
                  << (CompactBuilding::isCompactName(arguments[1]) ? " in the compact format"
                                                                   : " as text")
                  << std::endl;
    return 0;
}

int ExchangeCommands::importVox(const std::vector<std::string>& arguments) {
    int code = 0;
    if (wrongArguments(arguments, 2, "--import-vox IN.vox FILE", code)) return code;
    QuietEngine engine;
    Services services;
    VoxFile file;
    std::string error;
    ProgressBar bar("importing " + arguments[0]);
    // The .vox file is read before Building is set up, so an unreadable input fails before any
    // building exists.
    if (!file.readFile(arguments[0], error)) return failure(bar, error);
    bar.update(0.1);
    Building building;
    VoxExchange::Report report;
    if (!VoxExchange::toBuilding(file, building.object, report, error,
                                 [&bar](double done) { bar.update(0.1 + 0.5 * done); }))
        return failure(bar, arguments[0] + ": " + error);
    // A failed conversion returns above, so FILE is written only when every voxel went through.
    if (!BuildingFile::write(arguments[1], building.object, error)) return failure(bar, error);
    bar.finish();
    engine.report << "wrote " << arguments[1] << ": " << report.blocks << " cubes from "
                  << report.models << (report.models == 1 ? " model" : " models") << std::endl;
    engine.report << report.colours << (report.colours == 1 ? " colour" : " colours")
                  << (file.hasPalette ? " of the file's palette"
                                      : " of the format's default palette")
                  << std::endl;
    // Voxels landing on a filled cell are counted.
    if (report.overlapping > 0)
        engine.report << report.overlapping << " voxels fell on cells already filled" << std::endl;
    return 0;
}

namespace {

// "WxH", each side from 16 to 8192.
bool readSize(const std::string& text, int& width, int& height) {
    char x = 0;
    char rest = 0;
    std::istringstream in(text);
    // The stream skips blanks, so "800 x 600" is read as 800 by 600; "800x600px" fails because a
    // character is left after the height, and "10x10" fails the range check.
    if (!(in >> width >> x >> height) || x != 'x' || in >> rest) return false;
    return width >= 16 && width <= 8192 && height >= 16 && height <= 8192;
}

}  // namespace

int ExchangeCommands::render(const std::vector<std::string>& arguments) {
    const char* usage = "usage: velmur-addshape --render FILE OUT.png [--size WxH]";
    BuildingPicture picture;
    // Only two arguments, or four with --size third, are accepted: three arguments, or --size in
    // another place, give the usage.
    if (arguments.size() == 4 && arguments[2] == "--size") {
        if (!readSize(arguments[3], picture.width, picture.height))
            return failure("bad size \"" + arguments[3] +
                           "\": expected WxH, each side from 16 to 8192");
    } else if (arguments.size() != 2) {
        return failure(usage);
    }
    QuietEngine engine;
    // Rendering reads its shaders and settings from the program's data folder.
    picture.dataDirectory = FileLocations::ofThisProgram().data;
    std::string error;
    {
        // The registries and the progress bar are scoped so they end before the report is written,
        // on success as on failure.
        Services services;
        ProgressBar bar("rendering " + arguments[1]);
        bar.update(0.0);
        if (!picture.render(arguments[0], arguments[1], error)) return failure(bar, error);
        bar.finish();
    }
    const BuildingPicture::Camera& c = picture.camera;
    // The camera is printed with nine digits, the times with three.
    engine.report << "wrote " << arguments[1] << ": " << picture.width << "x" << picture.height
                  << ", " << picture.blocks << " blocks, drawn by " << picture.renderer << "\n"
                  << std::setprecision(9) << "camera: eye " << c.eye.x << " " << c.eye.y << " "
                  << c.eye.z << " target " << c.target.x << " " << c.target.y << " " << c.target.z
                  << " angle " << c.viewAngle << " near " << c.nearDistance << " far "
                  << c.farDistance << "\n"
                  << std::setprecision(3) << "time: " << picture.loadSeconds << " s to load, "
                  << picture.drawSeconds << " s to draw" << std::endl;
    return 0;
}

}  // namespace velmur
