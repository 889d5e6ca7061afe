/*
 * Runs the velmur-addshape program as a child process with no display and checks its exit code,
 * its output, its error text and the files it leaves. Each test gets a fresh temporary folder from
 * the fixture. runProgram sends the error text to a file in that folder, reads it back and deletes
 * it, so the folder listing stays as it was. The refusal tests compare the sorted listing before
 * and after each run to show that nothing was written. The render test works out the picture on
 * its own: CameraModel reads the camera the program reports, projects face centres to pixels and
 * lights them, and firstCube decides which faces can be seen.
 */
#include <gtest/gtest.h>
#include <lodepng.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "building/BuildingPalette.h"
#include "editor/ScreenModel.h"

namespace velmur::test {
namespace {

// One finished run: standard output, the error text read back from its file, and the exit code,
// which stays -1 when popen fails or the child does not exit normally.
struct Finished {
    std::string out, err;
    int exitCode = -1;
};

// Runs the program with no display at all: DISPLAY and WAYLAND_DISPLAY are removed. A program
// still running after killAfter seconds (when given) is killed.
Finished runProgram(const std::string& arguments, const std::string& directory, int killAfter = 0) {
    const std::string errFile = directory + "stderr.txt";
    // Paths are wrapped in single quotes so they survive spaces, but arguments are pasted in bare
    // so the shell splits them into words; with killAfter 60 the line begins "timeout -s KILL 60
    // env -u DISPLAY -u WAYLAND_DISPLAY".
    const std::string command =
        (killAfter > 0 ? "timeout -s KILL " + std::to_string(killAfter) + " " : std::string()) +
        "env -u DISPLAY -u WAYLAND_DISPLAY '" + std::string(VELMUR_ADDSHAPE_PATH) + "' " +
        arguments + " 2>'" + errFile + "'";
    Finished run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) run.out.append(chunk, n);
    // pclose waits for the child and returns its wait status; a run killed by timeout's SIGKILL
    // fails WIFEXITED and so reports -1, which never equals an expected code.
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Read only after pclose, so the child has finished writing the error file.
    std::ifstream in(errFile);
    run.err.assign(std::istreambuf_iterator<char>(in), {});
    // The error file sits in the test folder, so it is removed here to keep later files() listings
    // equal to the ones taken before the run.
    std::filesystem::remove(errFile);
    return run;
}

class ExchangeCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place and creates the folder, so the pattern must be a
        // writable array and not a string literal.
        char pattern[] = "/tmp/velmur-commands-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        // The trailing slash lets callers append file names directly.
        directory = std::string(pattern) + "/";
    }
    // remove_all also takes the folders, pipes and outputs the tests created.
    void TearDown() override { std::filesystem::remove_all(directory); }
    // Binary mode keeps bytes such as \r\n and \x1a as given; the temporary stream is flushed and
    // closed at the end of the statement, before the path is returned.
    std::string write(const std::string& name, const std::string& bytes) {
        std::ofstream(directory + name, std::ios::binary) << bytes;
        return directory + name;
    }
    // Only the top level, sorted because directory_iterator gives no fixed order, so two listings
    // compare equal when the same names exist.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(directory))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string directory;
};

// Every refusal must exit with 1, print exactly one error line that begins with the program name,
// and add no file to the folder.
TEST_F(ExchangeCommands, RefusalsAreOneLineAndWriteNothing) {
    write("building.sav", buildingSave({{0, 0, 0, 0, 1}}));
    write("broken.sav", "ObjectBuilt\n1\n");
    // The length is given explicitly because the bytes contain NULs, which would otherwise end the
    // string early.
    write("cut.vox", std::string("VOX \x96\0\0\0MAIN\0\0\0\0\x40\0\0\0SIZE", 24));
    write("picture.vox", "\x89PNG\r\n\x1a\n");
    write("damaged.velmur", std::string("VELMUR\x1a\n\x01\0\0\0\0\0\0\0", 16));
    // Names taken by folders: what is written there cannot replace them.
    for (const char* taken : {"taken.obj", "taken.vox", "taken.png", "taken.glb"})
        std::filesystem::create_directory(directory + taken);
    const std::string d = directory;
    struct Case {
        const char* name;
        std::string arguments;
        std::string message;
    };
    // The compact conversion's failure names the .tmp path, not the requested target, while the
    // OBJ, .vox, glTF and PNG failures name the target itself.
    const Case cases[] = {
        {"missing save", "--export-obj " + d + "none.sav " + d + "out.obj",
         "velmur-addshape: cannot open " + d + "none.sav"},
        {"unreadable save", "--export-vox " + d + "broken.sav " + d + "out.vox",
         "velmur-addshape: " + d +
             "broken.sav could not be read: [ERROR] Loading ObjectBuilt - for stream key of "
             "shape: 0"},
        {"damaged compact file", "--convert " + d + "damaged.velmur " + d + "out.sav",
         "velmur-addshape: " + d +
             "damaged.velmur could not be read: [ERROR] compact building file damaged: wrong "
             "checksum"},
        {"compact file into a folder that does not exist",
         "--convert " + d + "building.sav " + d + "missing/out.velmur",
         "velmur-addshape: cannot write " + d + "missing/out.velmur.tmp"},
        {"truncated .vox", "--import-vox " + d + "cut.vox " + d + "out.sav",
         "velmur-addshape: " + d + "cut.vox: truncated chunk MAIN: 64 bytes declared, 4 left"},
        {"missing argument", "--import-vox " + d + "cut.vox",
         "velmur-addshape: usage: velmur-addshape --import-vox IN.vox FILE"},
        {"bad picture size", "--render " + d + "building.sav " + d + "out.png --size 10x0",
         "velmur-addshape: bad size \"10x0\": expected WxH, each side from 16 to 8192"},
        {"render of an unreadable save", "--render " + d + "broken.sav " + d + "out.png",
         "velmur-addshape: " + d +
             "broken.sav could not be read: [ERROR] Loading ObjectBuilt - for stream key of "
             "shape: 0"},
        {"import of a directory", "--import-vox " + d + "taken.vox " + d + "out.sav",
         "velmur-addshape: " + d + "taken.vox is not a regular file: it is a directory"},
        {"import of another format", "--import-vox " + d + "picture.vox " + d + "out.sav",
         "velmur-addshape: " + d + "picture.vox: not a .vox file: it does not begin with \"VOX \""},
        {"export of a device", "--export-obj /dev/zero " + d + "out.obj",
         "velmur-addshape: /dev/zero is not a regular file: it is a device"},
        {"OBJ into a folder that does not exist",
         "--export-obj " + d + "building.sav " + d + "missing/out.obj",
         "velmur-addshape: cannot write " + d + "missing/out.obj"},
        {"OBJ in place of a folder", "--export-obj " + d + "building.sav " + d + "taken.obj",
         "velmur-addshape: cannot replace " + d + "taken.obj"},
        {".vox into a folder that does not exist",
         "--export-vox " + d + "building.sav " + d + "missing/out.vox",
         "velmur-addshape: cannot write " + d + "missing/out.vox"},
        {".vox in place of a folder", "--export-vox " + d + "building.sav " + d + "taken.vox",
         "velmur-addshape: cannot replace " + d + "taken.vox"},
        {"glTF into a folder that does not exist",
         "--export-gltf " + d + "building.sav " + d + "missing/out.glb",
         "velmur-addshape: cannot write " + d + "missing/out.glb"},
        {"glTF in place of a folder", "--export-gltf " + d + "building.sav " + d + "taken.glb",
         "velmur-addshape: cannot replace " + d + "taken.glb"},
        {"picture into a folder that does not exist",
         "--render " + d + "building.sav " + d + "missing/out.png --size 64x64",
         "velmur-addshape: cannot write " + d + "missing/out.png"},
        {"picture in place of a folder",
         "--render " + d + "building.sav " + d + "taken.png --size 64x64",
         "velmur-addshape: cannot replace " + d + "taken.png"},
    };
    // Taken after all inputs and blocking folders exist, so only what a run adds shows up; a run
    // that created the missing folder would show up too.
    const std::vector<std::string> before = files();
    for (const Case& c : cases) {
        const Finished run = runProgram(c.arguments, directory);
        EXPECT_EQ(run.exitCode, 1) << "case " << c.name;
        // Exact match with a single newline makes sure the refusal is one line and nothing else is
        // printed.
        EXPECT_EQ(run.err, c.message + "\n") << "case " << c.name;
        EXPECT_EQ(files(), before) << "case " << c.name;
    }
}

TEST_F(ExchangeCommands, TheGltfExportSaysWhatItWrote) {
    // Two blocks apart from each other: 2 cubes × 6 faces × 2 triangles give the 24 triangles
    // expected below, one colour per material.
    write("building.sav", buildingSave({{0, 0, 0, 0, 1}, {4, 0, 0, 0, 3}}));
    const Finished run = runProgram(
        "--export-gltf " + directory + "building.sav " + directory + "out.glb", directory);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "wrote " + directory + "out.glb (24 triangles in 2 colours)\n");
    std::ifstream glb(directory + "out.glb", std::ios::binary);
    // A binary glTF file starts with the four magic bytes "glTF".
    char magic[4] = {};
    glb.read(magic, 4);
    EXPECT_EQ(std::string(magic, 4), "glTF");
}

// The sample building to the compact file and back: the same cells and colours, the meshes made
// again; the other commands take the compact file as they take the text save.
TEST_F(ExchangeCommands, ConvertGoesBothWaysAndEveryCommandTakesEither) {
    const std::string sample = std::string(VELMUR_SOURCE_DIR) + "/data/sample-house.sav";
    const std::string compact = directory + "house.velmur", text = directory + "house.sav";
    // The sample goes to the compact format and then back to text; both messages report the same
    // 253 blocks.
    Finished run = runProgram("--convert " + sample + " " + compact, directory);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "wrote " + compact + ": 253 blocks in the compact format\n");
    run = runProgram("--convert " + compact + " " + text, directory);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "wrote " + text + ": 253 blocks as text\n");

    std::ifstream original(sample), back(text);
    const std::string a((std::istreambuf_iterator<char>(original)), {}),
        b((std::istreambuf_iterator<char>(back)), {});
    // The cells follow the meshes: from the grid's record on, the two saves are the same.
    const size_t gridA = a.find("\nVoxelBuffer\n"), gridB = b.find("\nVoxelBuffer\n");
    ASSERT_NE(gridA, std::string::npos);
    ASSERT_NE(gridB, std::string::npos);
    EXPECT_TRUE(a.compare(gridA, std::string::npos, b, gridB, std::string::npos) == 0);
    // The compact file must be under 1% of the text save: its size times 100 is less than the
    // text's length.
    EXPECT_LT(std::filesystem::file_size(compact) * 100, a.size());

    for (const char* command : {"--export-obj", "--export-vox", "--export-gltf"}) {
        const std::string out = directory + "out" +
                                (command + 8 == std::string("obj")   ? ".obj"
                                 : command + 8 == std::string("vox") ? ".vox"
                                                                     : ".glb");
        // The text run's exit code is not checked; its output is only the reference for the
        // compact run, which writes the same output path.
        const Finished fromText =
            runProgram(std::string(command) + " " + sample + " " + out, directory);
        const Finished fromCompact =
            runProgram(std::string(command) + " " + compact + " " + out, directory);
        EXPECT_EQ(fromCompact.exitCode, 0) << command << ": " << fromCompact.err;
        // Both output lines carry the same path, so they match only if the reported counts match
        // as well.
        EXPECT_EQ(fromCompact.out, fromText.out) << command;
    }
}

// Inputs that never end must be refused as soon as their kind is known: exit 1 in under 10
// seconds, with nothing written.
TEST_F(ExchangeCommands, ImportOfWhatNeverEndsIsRefusedAtOnce) {
    // A named pipe with no writer; opening it for reading would block, which the time limit below
    // would catch.
    ASSERT_EQ(mkfifo((directory + "pipe.vox").c_str(), 0600), 0);
    const std::string d = directory;
    struct Case {
        const char* name;
        std::string in;
        std::string message;
    };
    const Case cases[] = {
        {"endless device", "/dev/zero",
         "velmur-addshape: /dev/zero is not a regular file: it is a device"},
        {"named pipe without a writer", d + "pipe.vox",
         "velmur-addshape: " + d + "pipe.vox is not a regular file: it is a named pipe"},
    };
    const std::vector<std::string> before = files();
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const Finished run =
            runProgram("--import-vox " + c.in + " " + d + "out.sav", directory, 60);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(run.exitCode, 1) << "case " << c.name;
        EXPECT_EQ(run.err, c.message + "\n") << "case " << c.name;
        EXPECT_LT(seconds, 10.0) << "case " << c.name;
        EXPECT_EQ(files(), before) << "case " << c.name;
    }
}

// What the picture owes a face: the pixel its centre projects to and its lit palette colour.
class CameraModel {
public:
    // Parses "camera: eye X Y Z word TX TY TZ word ANGLE" from the output; 12 is the length of
    // "camera: eye ". Without that text the stream is empty and valid stays false. Example: eye
    // (0,0,10) looking at the origin gives forward (0,0,-1), right (1,0,0) and up (0,1,0).
    CameraModel(const std::string& report, int width, int height) : width(width), height(height) {
        const size_t at = report.find("camera: eye ");
        std::istringstream in(at == std::string::npos ? "" : report.substr(at + 12));
        std::string word;
        in >> eye[0] >> eye[1] >> eye[2] >> word >> target[0] >> target[1] >> target[2] >> word >>
            angle;
        valid = !in.fail();
        forward = unit(sub(target, eye));
        // World y is taken as up; a forward straight up or down would make this cross product
        // zero.
        right = unit(cross(forward, {0, 1, 0}));
        up = cross(right, forward);
    }
    using V = std::array<double, 3>;
    static double dot(const V& a, const V& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
    static V sub(const V& a, const V& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
    static V cross(const V& a, const V& b) {
        return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    }
    // A zero vector divides by zero here and gives NaN components.
    static V unit(const V& v) {
        const double n = std::sqrt(dot(v, v));
        return {v[0] / n, v[1] / n, v[2] / n};
    }
    // Pixel coordinates, y down.
    bool project(const V& p, double& x, double& y) const {
        const V d = sub(p, eye);
        const double depth = dot(d, forward);
        if (depth <= 0) return false;
        const double t = std::tan(angle);
        x = (dot(d, right) / depth / t + 1.0) * 0.5 * width;
        y = (1.0 - dot(d, up) / depth * width / height / t) * 0.5 * height;
        return true;
    }
    // The block program's Blinn-Phong with the editor's light, weights and palette.
    // The building's colours where they are not the start's.
    std::map<unsigned int, Colour> colours;

    // For a top face, normal (0,1,0): diffuse is 1/√11 ≈ 0.302 and fill is 0.15, so without
    // specular the channel is base × (0.2 + 0.8 × 0.452) ≈ 0.56 × base. Specular uses exponent 8
    // and is faded by min(4 × diffuse, 1), so faces turned away from the light get no highlight.
    // Edited palette entries take precedence over ScreenModel::palette.
    Colour lit(const V& point, const V& normal, unsigned int material) const {
        const V toLight = unit({-3, 1, 1});
        const V toEye = unit(sub(eye, point));
        const double diffuse = std::max(dot(normal, toLight), 0.0);
        const V halfway =
            unit({toLight[0] + toEye[0], toLight[1] + toEye[1], toLight[2] + toEye[2]});
        const double specular =
            std::pow(std::max(dot(normal, halfway), 0.0), 8.0) * std::min(diffuse * 4.0, 1.0);
        const double fill =
            0.3 * std::max(-dot(normal, toLight), 0.0) + 0.15 * (0.5 + 0.5 * normal[1]);
        const auto edited = colours.find(material);
        const Colour base =
            edited != colours.end() ? edited->second : ScreenModel::palette(material);
        Colour out;
        for (int c = 0; c < 3; ++c)
            out[c] =
                std::clamp(base[c] * (0.2 + 0.8 * (diffuse + fill)) + 0.32 * specular, 0.0, 1.0) *
                255.0;
        return out;
    }
    V eye{}, target{}, forward{}, right{}, up{};
    // Read from the report; it is used as the half-width field-of-view angle in radians.
    double angle = 0;
    int width, height;
    // True only when all seven numbers and the angle were parsed.
    bool valid = false;
};

// The first cube the ray from the eye through p meets, -1 for none.
int firstCube(const CameraModel& camera, const std::vector<Block>& blocks,
              const CameraModel::V& p) {
    // The direction is not normalised, so t = 1 at p and a cube entered at t < 1 lies before p.
    const CameraModel::V d = CameraModel::sub(p, camera.eye);
    int best = -1;
    double nearest = 1e30;
    for (size_t n = 0; n < blocks.size(); ++n) {
        const double low[3] = {double(blocks[n].i), double(blocks[n].j), double(blocks[n].k)};
        // Slab test: enter starts at 0, so cubes behind the eye are never hit; each axis narrows
        // the interval between entering and leaving.
        double enter = 0, leave = 1e30;
        for (int a = 0; a < 3; ++a) {
            double t0 = (low[a] - camera.eye[a]) / d[a], t1 = (low[a] + 1 - camera.eye[a]) / d[a];
            if (t0 > t1) std::swap(t0, t1);
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        // Strictly nearer only, so on a tie the earlier block in the list wins.
        if (enter < leave && enter < nearest) {
            nearest = enter;
            best = int(n);
        }
    }
    return best;
}

// Seven blocks whose materials go past the editor's six colours; materials 3 and 200 get edited
// colours saved with the building.
TEST_F(ExchangeCommands, RenderWithoutDisplayShowsEveryFaceInItsPaletteColour) {
    // Colours of the editor's six and past them, one of each edited in the saved palette.
    const std::vector<Block> blocks = {{0, 0, 0, 0, 1},  {3, 0, 0, 0, 3},  {0, 2, -3, 0, 4},
                                       {-2, 1, 2, 0, 5}, {2, -2, 1, 0, 0}, {-3, -1, -1, 0, 77},
                                       {1, 3, 1, 0, 200}};
    BuildingPalette palette;
    ASSERT_TRUE(palette.set(3, Vector4D(0.2f, 0.6f, 0.3f, 1.0f)));
    ASSERT_TRUE(palette.set(200, Vector4D(0.9f, 0.3f, 0.1f, 1.0f)));
    std::ostringstream paletteText;
    ASSERT_TRUE(palette.save(paletteText));
    // The palette text is appended after the building records, in the same save file.
    write("building.sav", buildingSave(blocks) + paletteText.str());
    const int width = 320, height = 240;
    const Finished run = runProgram(
        "--render " + directory + "building.sav " + directory + "building.png --size 320x240",
        directory);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::vector<unsigned char> image;
    unsigned w = 0, h = 0;
    // lodepng decodes to 8-bit RGBA by default, which is why pixel() steps by 4 bytes.
    ASSERT_EQ(lodepng::decode(image, w, h, directory + "building.png"), 0u);
    ASSERT_EQ(w, unsigned(width));
    ASSERT_EQ(h, unsigned(height));
    CameraModel camera(run.out, width, height);
    ASSERT_TRUE(camera.valid) << run.out;
    // The edited colours go into the model so lit() uses the same base colours as the program.
    for (unsigned int code : {3u, 200u}) {
        const Vector4D& c = palette.colour(code);
        camera.colours[code] = {c.x, c.y, c.z};
    }
    auto pixel = [&](int x, int y) {
        const unsigned char* p = &image[(size_t(y) * w + size_t(x)) * 4];
        return Colour{double(p[0]), double(p[1]), double(p[2])};
    };
    // Tolerance of 6 per channel on the 0–255 scale.
    auto near = [](const Colour& a, const Colour& b) {
        for (int c = 0; c < 3; ++c)
            if (std::fabs(a[c] - b[c]) > 6.0) return false;
        return true;
    };

    int checked = 0;
    for (size_t n = 0; n < blocks.size(); ++n) {
        const Block& b = blocks[n];
        // Bits 0, 1 and 2 of corner add 1 on i, j and k, giving all 8 corners; every corner must
        // land in the picture so no block is cut off.
        for (int corner = 0; corner < 8; ++corner) {
            double x = 0, y = 0;
            ASSERT_TRUE(camera.project({b.i + double(corner & 1), b.j + double(corner >> 1 & 1),
                                        b.k + double(corner >> 2 & 1)},
                                       x, y));
            EXPECT_TRUE(x >= 0 && x <= width && y >= 0 && y <= height)
                << "the picture cuts block " << n << " at (" << x << ", " << y << ")";
        }
        for (int axis = 0; axis < 3; ++axis)
            for (int side = 0; side < 2; ++side) {
                CameraModel::V normal{0, 0, 0};
                normal[size_t(axis)] = side ? 1 : -1;
                CameraModel::V centre{b.i + 0.5, b.j + 0.5, b.k + 0.5};
                centre[size_t(axis)] += side ? 0.5 : -0.5;
                // Faces whose outward normal points away from the eye cannot be seen and are
                // skipped.
                if (CameraModel::dot(normal, CameraModel::sub(camera.eye, centre)) <= 0) continue;
                // Just inside the face, so that the ray meets this cube first if nothing hides it.
                CameraModel::V inside = centre;
                inside[size_t(axis)] -= normal[size_t(axis)] * 1e-3;
                // Another cube is nearer along the ray to this face's centre, so the centre is
                // hidden and its pixel is not this face's.
                if (firstCube(camera, blocks, inside) != int(n)) continue;
                double x = 0, y = 0;
                ASSERT_TRUE(camera.project(centre, x, y));
                const Colour expected = camera.lit(centre, normal, b.material);
                // Truncating to int picks the pixel that contains the projected centre.
                EXPECT_TRUE(near(pixel(int(x), int(y)), expected))
                    << "block " << n << " face " << axis << "/" << side << " at (" << int(x) << ", "
                    << int(y) << "): " << pixel(int(x), int(y))[0] << " "
                    << pixel(int(x), int(y))[1] << " " << pixel(int(x), int(y))[2] << ", expected "
                    << expected[0] << " " << expected[1] << " " << expected[2];
                ++checked;
            }
    }
    // At least 10 faces must really be checked, so the test cannot pass by skipping nearly every
    // face.
    EXPECT_GE(checked, 10);
    // The top-left pixel must show the clear colour.
    EXPECT_TRUE(near(pixel(0, 0), ScreenModel::clear())) << "the background";
}

}  // namespace
}  // namespace velmur::test
