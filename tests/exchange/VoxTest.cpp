#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "ExchangeTestSupport.h"
#include "VoxTestSupport.h"
#include "exchange/VoxExchange.h"
#include "exchange/VoxFile.h"

namespace velmur::test {
namespace {

using Bytes = VoxBytes::Bytes;

// Exact palette colours of codes 1, 3 and 5, and a brown near code 4 (0.45, 0.25, 0).
const std::array<uint8_t, 3> paletteOne{217, 242, 255}, white{255, 255, 255},
    paletteFive{140, 89, 38}, nearFour{120, 60, 5};

std::vector<Block> imported(const Bytes& bytes, VoxExchange::Report& report) {
    VoxFile file;
    std::string error;
    EXPECT_TRUE(file.read(bytes.data(), bytes.size(), error)) << error;
    TestBuilding building;
    CoutCapture quiet;
    EXPECT_TRUE(VoxExchange::toBuilding(file, building.object, report, error)) << error;
    return building.blocks();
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
        EXPECT_EQ(report.blocks, c.blocks.size()) << "case " << c.name;
        EXPECT_EQ(report.models, c.models) << "case " << c.name;
        EXPECT_EQ(report.flattened, 0u) << "case " << c.name;
        VoxExchange::Report back;
        EXPECT_EQ(imported(bytes, back), original.blocks()) << "case " << c.name;
        EXPECT_EQ(back.merged, 0u) << "case " << c.name;
        EXPECT_EQ(back.overlapping, 0u) << "case " << c.name;
    }
}

TEST(VoxExchange, OtherShapesBecomeWholeVoxelsAndAreCounted) {
    TestBuilding original;
    original.place({{0, 0, 0, 0, 1}, {1, 0, 0, 5, 2}, {2, 0, 0, 1, 3, 7}});
    VoxExchange::Report report;
    const Bytes bytes = VoxExchange::toVox(original.object, report).write();
    EXPECT_EQ(report.flattened, 2u);
    VoxExchange::Report back;
    EXPECT_EQ(imported(bytes, back),
              (std::vector<Block>{{0, 0, 0, 0, 1}, {1, 0, 0, 0, 2}, {2, 0, 0, 0, 3}}));
}

TEST(VoxExchange, HandMadeFilesLandOnTheirCells) {
    struct Case {
        const char* name;
        Bytes file;
        std::vector<Block> blocks;  // cell i = x, j = z, k = -y - 1
        size_t merged;
    };
    const Case cases[] = {
        {"one voxel, no scene graph",
         VoxBytes::file({VoxBytes::size(1, 1, 1), VoxBytes::xyzi({{0, 0, 0, 1}}),
                         VoxBytes::rgba({{1, white}})}),
         {{0, 0, -1, 0, 3}},
         0},
        {"two models placed by their transforms",
         VoxBytes::file({VoxBytes::size(2, 1, 1), VoxBytes::xyzi({{0, 0, 0, 1}, {1, 0, 0, 1}}),
                         VoxBytes::size(1, 1, 1), VoxBytes::xyzi({{0, 0, 0, 2}}),
                         VoxBytes::transform(0, 1, {}), VoxBytes::group(1, {2, 4}),
                         VoxBytes::transform(2, 3, {{"_t", "10 0 0"}}), VoxBytes::shape(3, 0),
                         VoxBytes::transform(4, 5, {{"_t", "0 -3 5"}}), VoxBytes::shape(5, 1),
                         VoxBytes::rgba({{1, paletteOne}, {2, nearFour}})}),
         // The first model turns about its cell (1, 0, 0), which lands on x = 10.
         {{0, 5, 2, 0, 4}, {9, 0, -1, 0, 1}, {10, 0, -1, 0, 1}},
         1},
        {"a model turned a quarter about z",
         // Rotation byte 17: x' = -y, y' = x, z' = z.
         VoxBytes::file(
             {VoxBytes::size(3, 1, 1), VoxBytes::xyzi({{0, 0, 0, 1}, {1, 0, 0, 2}, {2, 0, 0, 3}}),
              VoxBytes::transform(0, 1, {{"_r", "17"}, {"_t", "4 0 0"}}), VoxBytes::shape(1, 0),
              VoxBytes::rgba({{1, paletteOne}, {2, white}, {3, paletteFive}})}),
         {{4, 0, -2, 0, 5}, {4, 0, -1, 0, 3}, {4, 0, 0, 0, 1}},
         0},
    };
    for (const Case& c : cases) {
        VoxExchange::Report report;
        EXPECT_EQ(imported(c.file, report), c.blocks) << "case " << c.name;
        EXPECT_EQ(report.merged, c.merged) << "case " << c.name;
    }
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
    EXPECT_FALSE(VoxExchange::toBuilding(file, building.object, report, error));
    EXPECT_EQ(error,
              "the model reaches cell (0, 3000, -1), outside the building's grid of cells -2048 "
              "to 2047");
    EXPECT_TRUE(building.blocks().empty());
}

TEST(VoxFile, DamagedFilesAreRefusedWithTheirReason) {
    const Bytes model = VoxBytes::size(2, 2, 2);
    const Bytes voxel = VoxBytes::xyzi({{1, 1, 1, 1}});
    Bytes cut = VoxBytes::file({model, voxel});
    cut.resize(cut.size() - 3);
    // MAIN agrees with the cut file; the XYZI inside it does not.
    Bytes cutInside = cut;
    cutInside[16] = static_cast<uint8_t>(cutInside.size() - 20);
    // MAIN ends before the file does: the XYZI overruns MAIN, not the file.
    Bytes overrun = VoxBytes::file({model, voxel});
    overrun[16] = static_cast<uint8_t>(overrun[16] - 4);
    const Bytes negative = VoxBytes::file({VoxBytes::chunk("SIZE", {}), model, voxel});
    Bytes negativeSize = negative;
    negativeSize[24] = 0xf4;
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
        EXPECT_TRUE(file.models.empty() && file.instances.empty()) << "case " << c.name;
    }
}

TEST(VoxFile, OnlyARegularFileThatBeginsAsAVoxFileIsRead) {
    TempDirectory directory;
    ASSERT_FALSE(directory.path.empty());
    const Bytes one = VoxBytes::file({VoxBytes::size(1, 1, 1), VoxBytes::xyzi({{0, 0, 0, 1}})});
    std::ofstream(directory.file("one.vox"), std::ios::binary)
        .write(reinterpret_cast<const char*>(one.data()), std::streamsize(one.size()));
    std::ofstream(directory.file("picture.vox"), std::ios::binary) << "\x89PNG\r\n\x1a\n";
    std::ofstream(directory.file("short.vox"), std::ios::binary) << "VO";
    ASSERT_EQ(mkdir(directory.file("folder.vox").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo(directory.file("pipe.vox").c_str(), 0600), 0);
    // Sparse: the size without the bytes.
    std::ofstream(directory.file("huge.vox")).close();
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
        alarm(0);
        EXPECT_EQ(read, c.error.empty()) << "case " << c.name;
        EXPECT_EQ(error, c.error) << "case " << c.name;
        EXPECT_EQ(file.models.size(), c.error.empty() ? 1u : 0u) << "case " << c.name;
    }
}

}  // namespace
}  // namespace velmur::test
