/*
 * Tests the exchange between buildings and the .vox format. VoxExchange::toVox turns a building
 * into a VoxFile, whose write gives the bytes. toBuilding places a parsed VoxFile's voxels in a
 * building, and both fill a Report of counts, while VoxBytes builds hand-made files chunk by
 * chunk. Round trips check cells and colours, and hand-made files check scene transforms and the
 * mapping of colour index c to code c − 1. VoxFile's read and readFile get damaged bytes and
 * unsuitable paths, checking each refusal and its message.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "ExchangeTestSupport.h"
#include "VoxTestSupport.h"
#include "exchange/VoxExchange.h"
#include "exchange/VoxFile.h"

namespace velmur::test {
namespace {

using Bytes = VoxBytes::Bytes;

const std::array<uint8_t, 3> blue{20, 40, 250}, white{255, 255, 255}, brown{140, 89, 38},
    rust{120, 60, 5};

VoxFile parsed(const Bytes& bytes) {
    VoxFile file;
    std::string error;
    // EXPECT, not ASSERT: a failed read is reported and the unread file is still returned, so the
    // caller goes on.
    EXPECT_TRUE(file.read(bytes.data(), bytes.size(), error)) << error;
    return file;
}

std::vector<Block> imported(const Bytes& bytes, VoxExchange::Report& report,
                            BuildingPalette* palette = nullptr) {
    const VoxFile file = parsed(bytes);
    TestBuilding building;
    CoutCapture quiet;
    std::string error;
    EXPECT_TRUE(VoxExchange::toBuilding(file, building.object, report, error)) << error;
    // The palette is copied out here because the building is destroyed at return.
    if (palette) *palette = building.object.getPalette();
    return building.blocks();
}

// Every voxel of a file where its scene puts it, in its colour: what a viewer shows.
std::vector<std::array<int, 7>> shown(const VoxFile& file) {
    std::vector<std::array<int, 7>> voxels;
    for (const VoxFile::PlacedVoxel& v : file.placedVoxels()) {
        // The uint8_t cast maps colour index c to palette slot c − 1 and wraps index 0 to slot
        // 255, since 0 − 1 = −1 becomes 255.
        const std::array<uint8_t, 4>& c = file.palette[uint8_t(v.colour - 1)];
        voxels.push_back({v.x, v.y, v.z, c[0], c[1], c[2], c[3]});
    }
    // Sorting makes the comparison independent of model and voxel order.
    std::sort(voxels.begin(), voxels.end());
    return voxels;
}

std::array<uint8_t, 3> bytesOf(const Vector4D& c) {
    // Comparing bytes absorbs float rounding: 0.5 gives lround(127.5) = 128.
    auto byte = [](float v) { return static_cast<uint8_t>(std::lround(v * 255.0f)); };
    return {byte(c.x), byte(c.y), byte(c.z)};
}

TEST(VoxExchange, ExportThenImportGivesBackTheSameCubes) {
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        size_t models;
    };
    const Case cases[] = {
        {"cubes of every colour, some below zero",
         {{0, 0, 0, 0, 0},
          {1, 0, 0, 0, 1},
          {0, 1, 0, 0, 2},
          {-1, -2, -3, 0, 3},
          {5, 0, -7, 0, 4},
          {2, 2, 2, 0, 5}},
         1},
        {"wider than 256 cells on two axes: a model per tile of 256 that holds blocks",
         {{0, 0, 0, 0, 1}, {300, 0, 0, 0, 2}, {0, 0, -600, 0, 3}, {255, 0, -255, 0, 5}},
         3},
        {"one cube", {{7, 8, 9, 0, 3}}, 1},
    };
    for (const Case& c : cases) {
        TestBuilding original;
        original.place(c.blocks);
        VoxExchange::Report report;
        const Bytes bytes = VoxExchange::toVox(original.object, report).write();
        // Every block is counted, and since all are cubes, none is flattened.
        EXPECT_EQ(report.blocks, c.blocks.size()) << "case " << c.name;
        EXPECT_EQ(report.models, c.models) << "case " << c.name;
        EXPECT_EQ(report.flattened, 0u) << "case " << c.name;
        VoxExchange::Report back;
        BuildingPalette palette;
        // Cells, shapes and codes must come back unchanged; both sides are sorted lists.
        EXPECT_EQ(imported(bytes, back, &palette), original.blocks()) << "case " << c.name;
        for (const Block& b : c.blocks)
            EXPECT_EQ(bytesOf(palette.colour(b.material)),
                      bytesOf(original.object.getPalette().colour(b.material)))
                << "case " << c.name << ", colour " << b.material;
        EXPECT_EQ(back.overlapping, 0u) << "case " << c.name;
    }
}

TEST(VoxExchange, OtherShapesBecomeWholeVoxelsAndAreCounted) {
    TestBuilding original;
    // Block 0 in code 1 stays as it is; block 5 in code 2 and block 1 rotated 7 in code 3 are
    // flattened, two in all.
    original.place({{0, 0, 0, 0, 1}, {1, 0, 0, 5, 2}, {2, 0, 0, 1, 3, 7}});
    VoxExchange::Report report;
    const Bytes bytes = VoxExchange::toVox(original.object, report).write();
    EXPECT_EQ(report.flattened, 2u);
    VoxExchange::Report back;
    EXPECT_EQ(imported(bytes, back),
              (std::vector<Block>{{0, 0, 0, 0, 1}, {1, 0, 0, 0, 2}, {2, 0, 0, 0, 3}}));
}

// Colour index c is code c - 1 in the file's colour; the scene's transforms place the voxels;
// import then export shows every voxel where and in the colour the file showed it.
TEST(VoxExchange, HandMadeFilesLandOnTheirCellsInTheirColours) {
    struct Case {
        const char* name;
        Bytes file;
        std::vector<Block> blocks;  // cell i = x, j = z, k = -y - 1
    };
    const Case cases[] = {
        {"one voxel, no scene graph",
         VoxBytes::file({VoxBytes::size(1, 1, 1), VoxBytes::xyzi({{0, 0, 0, 200}}),
                         VoxBytes::rgba({{200, white}})}),
         {{0, 0, -1, 0, 199}}},
        {"two models placed by their transforms",
         VoxBytes::file({VoxBytes::size(2, 1, 1), VoxBytes::xyzi({{0, 0, 0, 1}, {1, 0, 0, 1}}),
                         VoxBytes::size(1, 1, 1), VoxBytes::xyzi({{0, 0, 0, 2}}),
                         VoxBytes::transform(0, 1, {}), VoxBytes::group(1, {2, 4}),
                         VoxBytes::transform(2, 3, {{"_t", "10 0 0"}}), VoxBytes::shape(3, 0),
                         VoxBytes::transform(4, 5, {{"_t", "0 -3 5"}}), VoxBytes::shape(5, 1),
                         VoxBytes::rgba({{1, blue}, {2, rust}})}),
         // The first model turns about its cell (1, 0, 0), which lands on x = 10.
         {{0, 5, 2, 0, 1}, {9, 0, -1, 0, 0}, {10, 0, -1, 0, 0}}},
        {"a model turned a quarter about z",
         // Rotation byte 17: x' = -y, y' = x, z' = z.
         VoxBytes::file(
             {VoxBytes::size(3, 1, 1), VoxBytes::xyzi({{0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 255}}),
              VoxBytes::transform(0, 1, {{"_r", "17"}, {"_t", "4 0 0"}}), VoxBytes::shape(1, 0),
              VoxBytes::rgba({{1, blue}, {2, white}, {255, brown}})}),
         {{4, 0, -2, 0, 254}, {4, 0, -1, 0, 1}, {4, 0, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        const VoxFile file = parsed(c.file);
        TestBuilding building;
        VoxExchange::Report report;
        std::string error;
        {
            CoutCapture quiet;
            ASSERT_TRUE(VoxExchange::toBuilding(file, building.object, report, error)) << error;
        }
        EXPECT_EQ(building.blocks(), c.blocks) << "case " << c.name;
        for (const Block& b : c.blocks) {
            // Code c is colour index c + 1, which shown reads from palette slot c, so the file's
            // palette is indexed by the code itself.
            const std::array<uint8_t, 4>& owed = file.palette[b.material];
            EXPECT_EQ(bytesOf(building.object.getPalette().colour(b.material)),
                      (std::array<uint8_t, 3>{owed[0], owed[1], owed[2]}))
                << "case " << c.name << ", code " << b.material;
        }
        VoxExchange::Report back;
        const VoxFile exported = parsed(VoxExchange::toVox(building.object, back).write());
        // Every code in these files is below 255 and has an index, so no colour is replaced.
        EXPECT_EQ(back.recoloured, 0u) << "case " << c.name;
        // The export sits the voxels where the import's cells say, which the file's own
        // coordinates are (x, y, z) = (i, -k - 1, j).
        EXPECT_EQ(shown(exported), shown(file)) << "case " << c.name;
    }
}

// Without a palette chunk the format's default palette gives the colours; the last code, which
// the format has no index for, is written in the nearest other colour used.
TEST(VoxExchange, TheDefaultPaletteAndTheLastCode) {
    BuildingPalette palette;
    VoxExchange::Report report;
    const std::vector<Block> blocks = imported(
        VoxBytes::file({VoxBytes::size(2, 1, 1), VoxBytes::xyzi({{0, 0, 0, 1}, {1, 0, 0, 79}})}),
        report, &palette);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].material, 0u);
    // Index 79 becomes code 78.
    EXPECT_EQ(blocks[1].material, 78u);
    for (unsigned int index : {1u, 79u}) {
        const unsigned char* owed = BuildingPalette::voxDefault(index);
        EXPECT_EQ(bytesOf(palette.colour(index - 1)),
                  (std::array<uint8_t, 3>{owed[0], owed[1], owed[2]}))
            << "index " << index;
    }
    // Two distinct colours are used.
    EXPECT_EQ(report.colours, 2u);

    // Colour index 0 names no colour; a voxel of it takes the last code and its entry.
    const std::vector<Block> unnamed =
        imported(VoxBytes::file({VoxBytes::size(1, 1, 1), VoxBytes::xyzi({{0, 0, 0, 0}}),
                                 VoxBytes::rgba({{256, brown}})}),
                 report, &palette);
    ASSERT_EQ(unnamed.size(), 1u);
    EXPECT_EQ(unnamed[0].material, 255u);
    // The index-0 voxel reads the entry written for 256, brown, which lands on code 255.
    EXPECT_EQ(bytesOf(palette.colour(255)), brown);

    TestBuilding building;
    // Code 255 has no index in the file; codes 10 and 40 take indices 11 and 41.
    building.place({{0, 0, 0, 0, 255}, {1, 0, 0, 0, 10}, {2, 0, 0, 0, 40}});
    // Output stays captured for the rest of the test.
    CoutCapture quiet;
    ASSERT_TRUE(building.object.setPaletteColour(255, Vector4D(0.1f, 0.1f, 0.1f, 1.0f)));
    ASSERT_TRUE(building.object.setPaletteColour(10, Vector4D(0.9f, 0.9f, 0.9f, 1.0f)));
    ASSERT_TRUE(building.object.setPaletteColour(40, Vector4D(0.2f, 0.1f, 0.1f, 1.0f)));
    VoxExchange::Report written;
    const VoxFile file = VoxExchange::toVox(building.object, written);
    // Code 255's grey (0.1, 0.1, 0.1) is nearer to code 40's (0.2, 0.1, 0.1) than to code 10's
    // (0.9, 0.9, 0.9), so it is written as index 41: one recoloured block.
    EXPECT_EQ(written.recoloured, 1u);
    std::vector<int> indices;
    for (const VoxFile::PlacedVoxel& v : file.placedVoxels()) indices.push_back(v.colour);
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<int>{11, 41, 41}));
}

TEST(VoxExchange, AModelBeyondTheGridIsRefusedAndNothingPlaced) {
    const Bytes bytes =
        VoxBytes::file({VoxBytes::size(1, 1, 1), VoxBytes::xyzi({{0, 0, 0, 1}}),
                        VoxBytes::transform(0, 1, {{"_t", "0 0 3000"}}), VoxBytes::shape(1, 0)});
    VoxFile file;
    std::string error;
    ASSERT_TRUE(file.read(bytes.data(), bytes.size(), error)) << error;
    TestBuilding building;
    VoxExchange::Report report;
    // The file itself reads; toBuilding refuses the model as a whole.
    EXPECT_FALSE(VoxExchange::toBuilding(file, building.object, report, error));
    // The translation's z of 3000 becomes cell j = 3000, past the grid's top of 2047; x = 0 gives
    // i = 0 and y = 0 gives k = −1.
    EXPECT_EQ(error,
              "the model reaches cell (0, 3000, -1), outside the building's grid of cells -2048 "
              "to 2047");
    // No voxel of the refused model is left in the building.
    EXPECT_TRUE(building.blocks().empty());
}

TEST(VoxFile, DamagedFilesAreRefusedWithTheirReason) {
    const Bytes model = VoxBytes::size(2, 2, 2);
    const Bytes voxel = VoxBytes::xyzi({{1, 1, 1, 1}});
    Bytes cut = VoxBytes::file({model, voxel});
    // Dropping three bytes leaves MAIN with 41 of its 44 declared bytes and XYZI with 5 of its 8.
    cut.resize(cut.size() - 3);
    // MAIN agrees with the cut file; the XYZI inside it does not.
    Bytes cutInside = cut;
    cutInside[16] = static_cast<uint8_t>(cutInside.size() - 20);
    // MAIN ends before the file does: the XYZI overruns MAIN, not the file.
    Bytes overrun = VoxBytes::file({model, voxel});
    // Lowering this byte by 4 makes MAIN end four bytes early, so XYZI's 8 declared bytes meet
    // only 4 left in MAIN.
    overrun[16] = static_cast<uint8_t>(overrun[16] - 4);
    // An empty SIZE chunk comes ahead of the model; its size field is then overwritten.
    const Bytes negative = VoxBytes::file({VoxBytes::chunk("SIZE", {}), model, voxel});
    Bytes negativeSize = negative;
    negativeSize[24] = 0xf4;
    // The four bytes from 24, read little-endian, make 0xfffffff4, which as a signed 32-bit count
    // is the −12 that the message reports.
    negativeSize[25] = negativeSize[26] = negativeSize[27] = 0xff;

    struct Case {
        const char* name;
        Bytes file;
        const char* message;
    };
    const Case cases[] = {
        {"another format",
         {'P', 'N', 'G', ' ', 0, 0, 0, 0},
         "not a .vox file: it does not begin with \"VOX \""},
        {"header only", {'V', 'O', 'X', ' ', 150, 0, 0, 0}, "no MAIN chunk"},
        {"file cut short", cut, "truncated chunk MAIN: 44 bytes declared, 41 left"},
        {"chunk cut short by the end of the file", cutInside,
         "truncated chunk XYZI: 8 bytes declared, 5 left"},
        {"chunk longer than MAIN", overrun,
         "bad chunk size: XYZI declares 8 bytes, MAIN has 4 left"},
        {"negative size", negativeSize,
         "bad chunk size: SIZE declares -12 bytes of content and 0 of children"},
        {"SIZE too small", VoxBytes::file({VoxBytes::chunk("SIZE", VoxBytes::ints({1, 1})), voxel}),
         "bad chunk size: SIZE holds 8 bytes, 12 needed"},
        {"more voxels than XYZI holds",
         VoxBytes::file({model, VoxBytes::chunk("XYZI", VoxBytes::ints({2, 0x01010101}))}),
         "bad chunk size: XYZI holds 8 bytes, 12 needed"},
        {"model larger than its SIZE", VoxBytes::file({model, VoxBytes::xyzi({{2, 0, 1, 1}})}),
         "model 0 is larger than its SIZE 2 x 2 x 2: voxel at (2, 0, 1)"},
        {"empty side", VoxBytes::file({VoxBytes::size(0, 1, 1), voxel}),
         "model 0 has size 0 x 1 x 1; each side must be 1 to 256"},
        {"XYZI first", VoxBytes::file({voxel}), "XYZI without a SIZE before it"},
        {"missing node",
         VoxBytes::file({model, voxel, VoxBytes::transform(0, 1, {}), VoxBytes::group(1, {7})}),
         "scene graph node 1 refers to node 7, which does not exist"},
        {"loop",
         VoxBytes::file({model, voxel, VoxBytes::transform(0, 1, {}), VoxBytes::group(1, {0})}),
         "scene graph node 0 is reached twice"},
        {"unknown model",
         VoxBytes::file({model, voxel, VoxBytes::transform(0, 1, {}), VoxBytes::shape(1, 4)}),
         "scene graph node 1 shows model 4 of 1"},
        {"rotation naming one axis twice",
         VoxBytes::file(
             {model, voxel, VoxBytes::transform(0, 1, {{"_r", "0"}}), VoxBytes::shape(1, 0)}),
         "scene graph node 0 has a bad rotation \"0\""},
        {"translation not three numbers",
         VoxBytes::file(
             {model, voxel, VoxBytes::transform(0, 1, {{"_t", "1 2"}}), VoxBytes::shape(1, 0)}),
         "scene graph node 0 has a bad translation \"1 2\""},
        {"node ending inside its data",
         VoxBytes::file({model, voxel, VoxBytes::chunk("nGRP", VoxBytes::ints({1, 0, 3, 2}))}),
         "bad chunk size: nGRP ends inside its data"},
    };
    for (const Case& c : cases) {
        VoxFile file;
        std::string error;
        EXPECT_FALSE(file.read(c.file.data(), c.file.size(), error)) << "case " << c.name;
        EXPECT_EQ(error, c.message) << "case " << c.name;
        // A refused read leaves no models or instances behind, not part of a file.
        EXPECT_TRUE(file.models.empty() && file.instances.empty()) << "case " << c.name;
    }
}

TEST(VoxFile, OnlyARegularFileThatBeginsAsAVoxFileIsRead) {
    TempDirectory directory;
    ASSERT_FALSE(directory.path.empty());
    const Bytes one = VoxBytes::file({VoxBytes::size(1, 1, 1), VoxBytes::xyzi({{0, 0, 0, 1}})});
    std::ofstream(directory.file("one.vox"), std::ios::binary)
        .write(reinterpret_cast<const char*>(one.data()), std::streamsize(one.size()));
    // The PNG signature: a real file that does not begin with "VOX ".
    std::ofstream(directory.file("picture.vox"), std::ios::binary) << "\x89PNG\r\n\x1a\n";
    std::ofstream(directory.file("short.vox"), std::ios::binary) << "VO";
    ASSERT_EQ(mkdir(directory.file("folder.vox").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(directory.file("pipe.vox").c_str(), 0600), 0);
    // Sparse: the size without the bytes.
    std::ofstream(directory.file("huge.vox")).close();
    // One byte past maxFileBytes, so the size alone is enough to refuse the file.
    ASSERT_EQ(truncate(directory.file("huge.vox").c_str(), off_t(VoxFile::maxFileBytes + 1)), 0);
    const std::string d = directory.path;
    struct Case {
        const char* name;
        std::string file;
        std::string error;  // empty: read
    };
    const Case cases[] = {
        {"a .vox file", d + "one.vox", ""},
        {"a device that never ends", "/dev/zero",
         "/dev/zero is not a regular file: it is a device"},
        {"a named pipe without a writer", d + "pipe.vox",
         d + "pipe.vox is not a regular file: it is a named pipe"},
        {"a directory", d + "folder.vox",
         d + "folder.vox is not a regular file: it is a directory"},
        {"another format", d + "picture.vox",
         d + "picture.vox: not a .vox file: it does not begin with \"VOX \""},
        {"shorter than the header", d + "short.vox",
         d + "short.vox: not a .vox file: it does not begin with \"VOX \""},
        {"larger than any .vox file", d + "huge.vox",
         d + "huge.vox is larger than any .vox file (1073741825 bytes; the limit is 1073741824)"},
        {"missing", d + "none.vox", "cannot open " + d + "none.vox"},
    };
    for (const Case& c : cases) {
        // A read that blocks ends the test program rather than hanging it.
        alarm(20);
        VoxFile file;
        std::string error;
        const bool read = file.readFile(c.file, error);
        // The alarm is cancelled after each read, so the next case gets its own 20 seconds.
        alarm(0);
        EXPECT_EQ(read, c.error.empty()) << "case " << c.name;
        EXPECT_EQ(error, c.error) << "case " << c.name;
        // The only readable case, one.vox, holds one model; every refusal leaves none.
        EXPECT_EQ(file.models.size(), c.error.empty() ? 1u : 0u) << "case " << c.name;
    }
}

}  // namespace
}  // namespace velmur::test
