// The building document: every command is one undo step and one journal record; boxes and
// pastes build the same faces as adding block by block; undo gives back the save byte for byte.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltTestSupport.h"
#include "building/BuildingClip.h"
#include "building/BuildingCommand.h"
#include "building/BuildingDocument.h"
#include "building/CompactBuilding.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"
#include "support/CoutCapture.h"

using namespace velmur;
using namespace velmur::test;

namespace {

// Binary mode keeps the bytes as they are on disk, so a file can be compared exactly with a save.
std::string readWhole(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test gets a folder of its own under the system temporary path, named with the process id so
// that runs side by side share no files; TearDown removes it with everything in it.
class BuildingDocumentTest : public BuildingFixture {
protected:
    void SetUp() override {
        BuildingFixture::SetUp();
        program = registerBlockProgram();
        ASSERT_NE(program, nullptr);
        folder = std::filesystem::temp_directory_path() /
                 ("velmur-document-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
        fileName = (folder / "building.sav").string();
    }
    void TearDown() override {
        // The folder goes first, then the shader service, then the base fixture, the reverse of
        // SetUp.
        std::filesystem::remove_all(folder);
        ShaderProgramManager::endService();
        BuildingFixture::TearDown();
    }

    // withGL is cleared on each new document before the test applies anything, and the
    // constructor's output is kept out of the log.
    std::unique_ptr<BuildingDocument> newDocument() {
        CoutCapture quiet;
        auto document = std::make_unique<BuildingDocument>(program);
        document->withGL = false;
        return document;
    }
    // The text save of the building, compared with sameText; a failed save is marked as a test
    // failure while the text written so far is still returned.
    static std::string saved(const BuildingDocument& document) {
        std::ostringstream out;
        EXPECT_TRUE(document.building().save(out));
        return out.str();
    }
    // Any command on cells around the cluster walls at 0 and 16; boxes of up to 5 cells a side,
    // so that the kept meshes stay far below the history's limit.
    static BuildingCommand randomCommand(std::mt19937& random) {
        // cell() draws −4 to 19, so boxes and single cells fall on both sides of the walls.
        auto cell = [&] { return static_cast<int>(random() % 24) - 4; };
        int x = 0, y = 0, z = 0;
        // A lower corner, then offsets of 0 to 4 per axis, gives sides of 1 to 5 cells; x, y and z
        // are drawn before the list that reads them.
        auto box = [&] {
            x = cell(), y = cell(), z = cell();
            return std::array<int, 6>{x,
                                      y,
                                      z,
                                      x + static_cast<int>(random() % 5),
                                      y + static_cast<int>(random() % 5),
                                      z + static_cast<int>(random() % 5)};
        };
        auto block = [&] { return static_cast<unsigned>(random() % 9); };
        auto rotation = [&] { return static_cast<unsigned>(random() % 24); };
        auto colour = [&] { return static_cast<unsigned>(random() % 4); };
        switch (random() % 7) {
            case 0: {
                const auto b = box();
                return BuildingCommand::fill(b[0], b[1], b[2], b[3], b[4], b[5], block(),
                                             rotation(), colour());
            }
            case 1: {
                const auto b = box();
                // The corners are passed high first, so clear has to order them itself.
                return BuildingCommand::clear(b[3], b[4], b[5], b[0], b[1], b[2]);
            }
            case 2: {
                const auto b = box();
                return BuildingCommand::paint(b[0], b[1], b[2], b[3], b[4], b[5], colour());
            }
            case 3: {
                // Clips of 1 to 5 cells a side, with two cells in three filled.
                auto clip = std::make_shared<BuildingClip>(1 + random() % 5, 1 + random() % 5,
                                                           1 + random() % 5);
                for (ClipCell& c : clip->cells)
                    if (random() % 3 != 0)
                        c = ClipCell{static_cast<uint8_t>(block()),
                                     static_cast<uint8_t>(rotation()),
                                     static_cast<uint16_t>(colour())};
                return BuildingCommand::paste(clip, cell(), cell(), cell());
            }
            case 4:
                return BuildingCommand::set(cell(), cell(), cell(), block(), rotation(), colour());
            case 5:
                return BuildingCommand::remove(cell(), cell(), cell());
            // Only a draw of 6 reaches here, one time in seven. Each group holds two more random
            // commands, so a level spawns on average two sevenths of a nested group and the
            // recursion ends.
            default:
                return BuildingCommand::group({randomCommand(random), randomCommand(random)});
        }
    }

    ShaderProgramBase* program = nullptr;
    std::filesystem::path folder;
    std::string fileName;
};

TEST_F(BuildingDocumentTest, APasteBuildsTheFacesThatAddingBlockByBlockBuilds) {
    for (unsigned seed = 1; seed <= 2; ++seed) {
        std::mt19937 random(seed);
        // 20 × 18 × 19 cells pasted at (−3, −2, −4) cross the wall at 0 on every axis, with three
        // cells in four filled.
        auto clip = std::make_shared<BuildingClip>(20, 18, 19);
        for (ClipCell& c : clip->cells)
            if (random() % 4 != 0)
                c = ClipCell{static_cast<uint8_t>(random() % 9),
                             static_cast<uint8_t>(random() % 24),
                             static_cast<uint16_t>(random() % 4)};
        auto pasted = newDocument();
        CoutCapture quiet;
        ASSERT_TRUE(pasted->apply(BuildingCommand::paste(clip, -3, -2, -4)));
        // The first cube stays where the clip is empty; the other building adds it the same way.
        ObjectBuilt added(16);
        added.shaderProgram = program;
        ASSERT_TRUE(added.setup());
        for (int z = 0; z < 19; ++z)
            for (int y = 0; y < 18; ++y)
                for (int x = 0; x < 20; ++x) {
                    const ClipCell& c = clip->at(x, y, z);
                    if (c.isEmpty()) continue;
                    // Clip cell (x, y, z) lands at (x − 3, y − 2, z − 4), the paste's offset.
                    const int i = x - 3, j = y - 2, k = z - 4;
                    // Each clip cell is visited once, so the only cell already filled is the setup
                    // cube at the origin; it is removed first so that the add replaces it, as the
                    // paste does.
                    if (added.getVoxel(i, j, k)) {
                        ASSERT_TRUE(added.removeBlockLocal(i, j, k));
                    }
                    ASSERT_TRUE(added.addBlockLocal(
                        block(c.block), i, j, k, BuildingVoxel::matricesRotation[c.rotation],
                        static_cast<const MaterialBase*>(material(c.colour))));
                }
        ObjectBuilt& built = pasted->building();
        // The buildings must match in block count, in the set of cluster indices and, per cluster,
        // in the same faces facing the same way, which is what the paste has to rebuild in its
        // meshes.
        EXPECT_EQ(built.getBlockCount(), added.getBlockCount());
        ASSERT_EQ(built.avatars.size(), added.avatars.size()) << "seed " << seed;
        for (const auto& [index, avatar] : added.avatars) {
            ASSERT_TRUE(built.avatars.count(index)) << "seed " << seed;
            EXPECT_TRUE(sameOrientedFaces(*built.avatars[index]->shape, *avatar->shape))
                << "seed " << seed << " cluster " << index;
        }
        // The reference building is local, so its avatars are released before it goes out of
        // scope.
        added.releaseAvatars();
    }
}

TEST_F(BuildingDocumentTest, UndoingEveryCommandGivesBackTheSaveBeforeAndRedoingTheSaveAfter) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        std::mt19937 random(seed);
        auto document = newDocument();
        CoutCapture quiet;
        // states[0] is the save before any command, and states[k] the save after the k-th command
        // that changed something; a command that changes nothing pushes no state, just as it makes
        // no history step.
        std::vector<std::string> states{saved(*document)};
        for (int n = 0; n < 40; ++n)
            if (document->apply(randomCommand(random))) states.push_back(saved(*document));
        // More than 12 changes out of 40 draws keeps the walk through history long.
        ASSERT_GT(states.size(), 12u) << "seed " << seed;
        ASSERT_EQ(document->getHistory().stepCount(), states.size() - 1) << "seed " << seed;
        for (size_t n = states.size() - 1; n > 0; --n) {
            ASSERT_TRUE(document->undo());
            ASSERT_TRUE(sameText(saved(*document), states[n - 1]))
                << "seed " << seed << " undo to " << n - 1;
        }
        // Past the first state nothing is left to undo.
        EXPECT_FALSE(document->undo());
        for (size_t n = 1; n < states.size(); ++n) {
            ASSERT_TRUE(document->redo());
            ASSERT_TRUE(sameText(saved(*document), states[n]))
                << "seed " << seed << " redo to " << n;
        }
    }
}

TEST_F(BuildingDocumentTest, WithoutHistoryCommandsGiveTheSameBuildingAndNothingToUndo) {
    auto kept = newDocument();
    auto unkept = newDocument();
    // Both documents get the same commands in the same order and must agree on which of them
    // change something.
    unkept->keepHistory(false);
    CoutCapture quiet;
    std::mt19937 random(11);
    for (int n = 0; n < 30; ++n) {
        const BuildingCommand command = randomCommand(random);
        EXPECT_EQ(unkept->apply(command), kept->apply(command)) << command.record();
    }
    EXPECT_TRUE(sameText(saved(*unkept), saved(*kept)));
    // Even without history the edits count as unsaved; only undo is gone, and the history holds no
    // bytes.
    EXPECT_TRUE(unkept->unsaved());
    EXPECT_FALSE(unkept->canUndo());
    EXPECT_EQ(unkept->getHistory().bytes(), 0u);
}

TEST_F(BuildingDocumentTest, ACommandThatChangesNothingIsNoStep) {
    auto document = newDocument();
    CoutCapture quiet;
    // None of these changes anything: the box is empty, the origin cube already has colour 0, add
    // does not take an occupied cell, and the fill is refused.
    EXPECT_FALSE(document->apply(BuildingCommand::clear(5, 5, 5, 9, 9, 9)));
    EXPECT_FALSE(document->apply(BuildingCommand::paint(0, 0, 0, 0, 0, 0, 0)));
    EXPECT_FALSE(document->apply(BuildingCommand::add(0, 0, 0, 1, 0, 1)));
    EXPECT_FALSE(document->apply(BuildingCommand::fill(0, 0, 0, 9000, 0, 0, 0, 0, 0)))
        << "outside the grid";
    // No step was made, so the document is neither undoable nor unsaved.
    EXPECT_FALSE(document->canUndo());
    EXPECT_FALSE(document->unsaved());
}

TEST_F(BuildingDocumentTest, AKilledRunsCommandsComeBackFromTheJournal) {
    std::string expected;
    size_t steps = 0;
    {
        auto document = newDocument();
        CoutCapture quiet;
        document->open(fileName);
        // A first save puts the building on disk before any edit.
        ASSERT_TRUE(document->save());
        std::mt19937 random(7);
        // steps counts only commands that changed something, since only those are journalled.
        for (int n = 0; n < 25; ++n) steps += document->apply(randomCommand(random)) ? 1 : 0;
        // The undo is a journal record too, so the open below replays steps + 1 records.
        ASSERT_TRUE(document->undo());
        expected = saved(*document);
        // Destroyed with unsaved edits, as a run that ends without saving.
    }
    auto document = newDocument();
    CoutCapture quiet;
    // open returns the number of records it replayed: every changing command plus the undo.
    EXPECT_EQ(document->open(fileName), steps + 1);
    EXPECT_TRUE(sameText(saved(*document), expected));
    // Replayed edits are not in the file yet, so the document stays unsaved until the save.
    EXPECT_TRUE(document->unsaved());
    ASSERT_TRUE(document->save());
    // A save goes through a .tmp file beside the target, which must be gone once the save
    // succeeds.
    EXPECT_FALSE(std::filesystem::exists(fileName + ".tmp"));
}

TEST_F(BuildingDocumentTest, RecordsReadBackAsTheSameCommandAndABoxIsShort) {
    auto clip = std::make_shared<BuildingClip>(2, 1, 1);
    clip->at(1, 0, 0) = ClipCell{3, 7, 2};
    const BuildingCommand commands[] = {
        BuildingCommand::add(1, -2, 3, 4, 5, 2),
        BuildingCommand::set(1, 2, 3, 8, 23, 3),
        BuildingCommand::remove(-2047, 0, 2047),
        BuildingCommand::fill(-2048, -2048, -2048, 2047, 2047, 2047, 8, 23, 65535),
        BuildingCommand::clear(9, 8, 7, 1, 2, 3),
        BuildingCommand::paint(0, 0, 0, 4, 4, 4, 1),
        BuildingCommand::paste(clip, 5, 6, 7),
        BuildingCommand::group(
            {BuildingCommand::remove(0, 0, 0), BuildingCommand::paste(clip, 1, 1, 1)}),
    };
    for (const BuildingCommand& command : commands) {
        // A record that reads back must write the same text again, so record and fromRecord keep
        // every field.
        const std::string record = command.record();
        BuildingCommand read;
        std::string error;
        ASSERT_TRUE(BuildingCommand::fromRecord(record, read, error)) << record << ": " << error;
        EXPECT_EQ(read.record(), record);
    }
    // The fill from −2048 to 2047 on each axis is recorded by its corners and values, not cell by
    // cell, so it stays short.
    EXPECT_LT(commands[3].record().size(), 200u);
    // Each bad record must fail with a message: too few fields, rotation 24, a field that is not a
    // number, one field too many, a negative colour, an unreadable paste, a group holding another
    // group, an unknown command and a number out of range.
    const char* bad[] = {"",
                         "fill 1 2 3",
                         "fill 0 0 0 1 1 1 0 24 0",
                         "clear 0 0 0 1 1 x",
                         "remove 0 0 0 0",
                         "add 0 0 0 0 0 -1",
                         "paste 0 0 0 garbage",
                         "group fill 0 0 0 1 1 1 0 0 0 ; group remove 0 0 0",
                         "jump 1 2 3",
                         "remove 99999999999 0 0"};
    for (const char* text : bad) {
        BuildingCommand read;
        std::string error;
        EXPECT_FALSE(BuildingCommand::fromRecord(text, read, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
}

TEST_F(BuildingDocumentTest, TheHistoryOfABoxFollowsTheChangeNotTheBuilding) {
    auto document = newDocument();
    CoutCapture quiet;
    // 40 × 40 × 40 cells from x = 1, in colour 1.
    ASSERT_TRUE(document->apply(BuildingCommand::fill(1, 0, 0, 40, 39, 39, 0, 0, 1)));
    // Empty clusters before the fill: nothing of them to keep but their names.
    EXPECT_LT(document->getHistory().bytes(), 64u * 1024u);
    // Painting cells that hold blocks keeps each of them and the meshes of their clusters.
    const size_t before = document->getHistory().bytes();
    ASSERT_TRUE(document->apply(BuildingCommand::paint(1, 0, 0, 1, 0, 0, 2)));
    EXPECT_LT(document->getHistory().bytes() - before, 1024u * 1024u);
}

// Commands over whole clusters keep each cluster's cells as its compact record, and no mesh
// that those cells make again: the history of a box grows with the kinds of cells it covers,
// not with their number. Undo and redo stay exact, over meshes edited cell by cell too.
TEST_F(BuildingDocumentTest, WholeClustersAreKeptAsTheirCellsInAFewBytes) {
    auto document = newDocument();
    CoutCapture quiet;
    const EditHistory& history = document->getHistory();
    // x and z run from −16 to 31 and y from 0 to 15, which is three by three clusters of 16, so
    // the paint covers nine whole clusters.
    ASSERT_TRUE(document->apply(BuildingCommand::fill(-16, 0, -16, 31, 15, 31, 0, 0, 1)));
    size_t before = history.bytes();
    ASSERT_TRUE(document->apply(BuildingCommand::paint(-16, 0, -16, 31, 15, 31, 2)));
    EXPECT_LT(history.bytes() - before, 16u * 1024u) << "nine clusters of one kind of cell";

    // A cell edited in place: its cluster's mesh is no longer the one its cells make.
    ASSERT_TRUE(document->apply(BuildingCommand::set(3, 15, 3, 1, 5, 3)));
    before = history.bytes();
    // Painting the edited cluster whole must keep its mesh, over 64 KiB, because its cells alone
    // would not rebuild it.
    ASSERT_TRUE(document->apply(BuildingCommand::paint(0, 0, 0, 15, 15, 15, 0)));
    EXPECT_GT(history.bytes() - before, 64u * 1024u) << "the edited mesh is kept";

    // Random commands on whole clusters, with cells edited in place between them.
    std::mt19937 random(5);
    std::vector<std::string> states{saved(*document)};
    const size_t stepsBefore = history.stepCount();
    for (int n = 0; n < 16; ++n) {
        // x and z are −16, 0 or 16, all cluster corners; x1 reaches one or two clusters along x
        // and y covers 0 to 15, so every box is made of whole clusters.
        const int x = 16 * (int(random() % 3) - 1), z = 16 * (int(random() % 3) - 1);
        const int x1 = x + 15 + 16 * int(random() % 2), z1 = z + 15;
        const unsigned block = random() % 9, rotation = random() % 24, colour = random() % 4;
        // When n % 5 is 4 this stays the command: a cell edited in place between the box commands.
        BuildingCommand command = BuildingCommand::set(x + 5, 7, z + 9, block, rotation, colour);
        switch (n % 5) {
            case 0:
                command = BuildingCommand::fill(x, 0, z, x1, 15, z1, block, rotation, colour);
                break;
            case 1:
                command = BuildingCommand::clear(x, 0, z, x1, 15, z1);
                break;
            case 2:
                command = BuildingCommand::paint(x, 0, z, x1, 15, z1, colour);
                break;
            case 3: {
                auto clip = std::make_shared<BuildingClip>(16, 16, 16);
                for (ClipCell& c : clip->cells)
                    if (random() % 3 != 0)
                        c = ClipCell{static_cast<uint8_t>(random() % 9),
                                     static_cast<uint8_t>(random() % 24),
                                     static_cast<uint16_t>(random() % 4)};
                command = BuildingCommand::paste(clip, x, 0, z);
                break;
            }
            default:
                break;
        }
        // Only a changing command adds a state and a step, as the check after the loop requires.
        if (document->apply(command)) states.push_back(saved(*document));
    }
    ASSERT_EQ(history.stepCount() - stepsBefore, states.size() - 1);
    for (size_t n = states.size() - 1; n > 0; --n) {
        ASSERT_TRUE(document->undo());
        ASSERT_TRUE(sameText(saved(*document), states[n - 1])) << "undo to " << n - 1;
    }
    for (size_t n = 1; n < states.size(); ++n) {
        ASSERT_TRUE(document->redo());
        ASSERT_TRUE(sameText(saved(*document), states[n])) << "redo to " << n;
    }
}

TEST_F(BuildingDocumentTest, ALoadThatFailsLeavesTheBuildingAndItsHistory) {
    auto document = newDocument();
    CoutCapture quiet;
    document->open(fileName);
    ASSERT_TRUE(document->apply(BuildingCommand::fill(0, 0, 0, 3, 3, 3, 1, 2, 3)));
    const std::string before = saved(*document);
    // A save cut short, the same text that the next test reports as damaged or cut short.
    std::ofstream(fileName) << "ObjectBuilt\n7\n";
    // The failed load leaves the building, its undo steps and the unsaved mark as they were.
    EXPECT_FALSE(document->load());
    EXPECT_TRUE(sameText(saved(*document), before));
    EXPECT_TRUE(document->canUndo());
    EXPECT_TRUE(document->unsaved());
}

// Each failed save or load tells why in one line for the user; the next one that works forgets it.
TEST_F(BuildingDocumentTest, FailedSavesAndLoadsSayWhyInOneLine) {
    auto document = newDocument();
    CoutCapture quiet;
    document->open(fileName);
    struct Case {
        const char* name;
        const char* content;  // written to the file first, or null: the file is missing
        bool save;
        std::string why;
    };
    const Case cases[] = {
        {"a load of no file", nullptr, false, "cannot open " + fileName},
        {"a load of another kind of file", "VoxelBuffer\n", false,
         fileName + " is not a building's save"},
        {"a load of a save cut short", "ObjectBuilt\n7\n", false,
         fileName + " is damaged or cut short"},
        // The save is written beside the file first: a folder in that place cannot be.
        {"a save beside a folder", nullptr, true, "cannot create " + fileName + ".tmp"},
    };
    for (const Case& c : cases) {
        // Each case starts with no file, then writes its own content or, for the save, puts a
        // folder where the .tmp file goes.
        std::filesystem::remove(fileName);
        if (c.content != nullptr) std::ofstream(fileName) << c.content;
        if (c.save) std::filesystem::create_directory(fileName + ".tmp");
        EXPECT_FALSE(c.save ? document->save() : document->load()) << c.name;
        EXPECT_EQ(document->failure(), c.why) << c.name;
    }
    // Once the folder is gone a save works, and it clears the message.
    std::filesystem::remove(fileName + ".tmp");
    ASSERT_TRUE(document->save());
    EXPECT_EQ(document->failure(), "");
}

// Save as: the building goes to the new file, whose journal takes the edits from then on; the
// former file stays as last saved and loses its journal, whose edits are saved. A save as that
// fails changes nothing.
TEST_F(BuildingDocumentTest, SaveAsMovesTheBuildingAndItsJournalToTheNewFile) {
    auto document = newDocument();
    CoutCapture quiet;
    document->open(fileName);
    ASSERT_TRUE(document->save());
    const std::string former = readWhole(fileName);
    ASSERT_TRUE(document->apply(BuildingCommand::fill(0, 0, 0, 2, 2, 2, 1, 0, 1)));
    // The edit went to a journal named after the save with ".journal" appended.
    ASSERT_TRUE(std::filesystem::exists(fileName + ".journal"));

    const std::string blocked = (folder / "blocked.sav").string();
    // A folder in place of blocked.sav.tmp makes this save as fail, which must leave the file
    // name, the unsaved mark and the journal as they were.
    std::filesystem::create_directory(blocked + ".tmp");
    EXPECT_FALSE(document->saveAs(blocked));
    EXPECT_EQ(document->fileName(), fileName);
    EXPECT_TRUE(document->unsaved());
    EXPECT_TRUE(std::filesystem::exists(fileName + ".journal"));

    const std::string other = (folder / "other.sav").string();
    // A save as that works writes the building to the new file and leaves the former file at its
    // last save, with its journal removed.
    ASSERT_TRUE(document->saveAs(other));
    EXPECT_EQ(document->fileName(), other);
    EXPECT_FALSE(document->unsaved());
    EXPECT_TRUE(sameText(readWhole(other), saved(*document)));
    EXPECT_EQ(readWhole(fileName), former);
    EXPECT_FALSE(std::filesystem::exists(fileName + ".journal"));

    ASSERT_TRUE(document->apply(BuildingCommand::clear(0, 0, 0, 0, 0, 0)));
    const std::string edited = saved(*document);
    document.reset();
    auto reopened = newDocument();
    // Reopening replays the one clear from the new file's journal.
    EXPECT_EQ(reopened->open(other), 1u);
    EXPECT_TRUE(sameText(saved(*reopened), edited));
}

// A file named *.velmur is written compact; it opens, takes edits into its journal and gets them
// back after a crash as a text save does.
TEST_F(BuildingDocumentTest, ACompactFileIsSavedOpenedAndJournalledAsATextSaveIs) {
    auto document = newDocument();
    CoutCapture quiet;
    document->open(fileName);
    // 41 × 6 × 7 = 1,722 blocks, replacing the setup cube at the origin; the next fill adds a 5 ×
    // 1 × 2 layer of ten at y = 6.
    ASSERT_TRUE(document->apply(BuildingCommand::fill(-20, 0, -3, 20, 5, 3, 0, 0, 1)));
    ASSERT_TRUE(document->apply(BuildingCommand::fill(0, 6, 0, 4, 6, 1, 2, 5, 3)));
    const std::string compact = (folder / "large.velmur").string();
    ASSERT_TRUE(document->saveAs(compact));
    const std::string bytes = readWhole(compact);
    // The bytes start with the compact format's mark, so the .velmur name chose that format.
    EXPECT_TRUE(CompactBuilding::hasMagic(bytes.data(), bytes.size()));
    // 1,722 blocks in runs along rows of cells: under a third of a byte each.
    EXPECT_LT(bytes.size(), 600u);

    ASSERT_TRUE(document->apply(BuildingCommand::clear(0, 0, 0, 1, 1, 1)));
    const std::string edited = saved(*document);
    document.reset();
    auto reopened = newDocument();
    EXPECT_EQ(reopened->open(compact), 1u);
    EXPECT_TRUE(sameText(saved(*reopened), edited));
    // 1,722 + 10 blocks, less the 8 of the 2 × 2 × 2 clear inside the first fill, makes 1,724.
    EXPECT_EQ(reopened->building().getBlockCount(), 41 * 6 * 7 + 5 * 2 - 8);
}

// A load tells the share of its file read, up to the whole; a save the bytes it wrote.
TEST_F(BuildingDocumentTest, LoadsAndSavesTellTheirProgress) {
    auto document = newDocument();
    CoutCapture quiet;
    document->open(fileName);
    // 64,000 blocks make a file large enough for several progress calls.
    ASSERT_TRUE(document->apply(BuildingCommand::fill(0, 0, 0, 39, 39, 39, 0, 0, 0)));
    uint64_t lastBytes = 0;
    int saveCalls = 0;
    // Save progress must grow on every call.
    document->saveProgress = [&](uint64_t bytes) {
        EXPECT_GT(bytes, lastBytes);
        lastBytes = bytes;
        ++saveCalls;
    };
    ASSERT_TRUE(document->save());
    const uint64_t size = std::filesystem::file_size(fileName);
    EXPECT_GT(saveCalls, 1);
    EXPECT_LE(lastBytes, size);
    // The last count is at most the file's size and within 1 MiB of it.
    EXPECT_GT(lastBytes + (uint64_t(1) << 20), size);

    std::vector<double> shares;
    document->loadProgress = [&](double share) { shares.push_back(share); };
    ASSERT_TRUE(document->load());
    ASSERT_GT(shares.size(), 2u);
    // Shares never go down, and they end at exactly 1.
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end()));
    EXPECT_DOUBLE_EQ(shares.back(), 1.0);
}

}  // namespace
