// The journal of unsaved edits: what it writes is read back and made again into the same
// building; a journal cut short or damaged gives its whole records and no more.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BuiltTestSupport.h"
#include "building/BuildingCommand.h"
#include "building/EditHistory.h"
#include "building/EditJournal.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"
#include "support/CoutCapture.h"

using namespace velmur;
using namespace velmur::test;

namespace {

// Each test gets its own temporary journal file, removed again in TearDown, and makes its
// buildings as the other building fixtures do.
class EditJournalTest : public BuildingFixture {
protected:
    void SetUp() override {
        BuildingFixture::SetUp();
        program = registerBlockProgram();
        ASSERT_NE(program, nullptr);
        // mkstemp rewrites the XXXXXX of this writable array in place and creates the file; only
        // its name is kept, for EditJournal to open.
        char pattern[] = "/tmp/velmur-journal-XXXXXX";
        const int fd = mkstemp(pattern);
        ASSERT_GE(fd, 0);
        ::close(fd);
        journalName = pattern;
    }
    void TearDown() override {
        for (auto& b : buildings) b->releaseAvatars();
        buildings.clear();
        // Removes the journal file whatever the test did to it.
        std::remove(journalName.c_str());
        ShaderProgramManager::endService();
        BuildingFixture::TearDown();
    }

    ObjectBuilt& newBuilding() {
        buildings.push_back(std::make_unique<ObjectBuilt>(16));
        buildings.back()->shaderProgram = program;
        CoutCapture quiet;
        EXPECT_TRUE(buildings.back()->setup());
        return *buildings.back();
    }
    static std::string saved(const ObjectBuilt& b) {
        std::ostringstream out;
        EXPECT_TRUE(b.save(out));
        return out.str();
    }
    static const MaterialBase* palette(unsigned int c) {
        return static_cast<const MaterialBase*>(material(c));
    }
    std::string journalText() const {
        std::ifstream in(journalName, std::ios::binary);
        // The whole file, byte for byte, as a later read will see it.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // The journal read back from text, then made again into a new building.
    size_t replayed(const std::string& text, ObjectBuilt& into, EditJournal::Contents& contents) {
        std::istringstream in(text);
        EXPECT_TRUE(EditJournal::read(in, contents));
        // A new history on the target, so replayed undo and redo records act on its own steps.
        EditHistory history(into);
        return EditJournal::replay(contents, history);
    }

    // Edits of every kind, written to the journal as they are made; the save after each.
    std::vector<std::string> journalledEdits(ObjectBuilt& building) {
        // Started fresh, the file then holds a header and five records: add, add, remove, undo,
        // redo.
        EditJournal journal;
        EXPECT_TRUE(journal.start(journalName, EditJournal::Base::fresh));
        EditHistory history(building);
        // Every step line, undo and redo included, goes to the journal as it is made.
        history.onStep = [&](const std::string& line) { EXPECT_TRUE(journal.append(line)); };
        std::vector<std::string> states;
        CoutCapture quiet;
        EXPECT_TRUE(building.addBlockLocal(block(3), -1, 0, 0, BuildingVoxel::matricesRotation[7],
                                           palette(2)));
        // states[n] is the save after record n + 1, which the replay tests compare against.
        states.push_back(saved(building));
        EXPECT_TRUE(building.addBlockLocal(block(8), 16, 0, 0, Matrix4D::getI4(), palette(3)));
        states.push_back(saved(building));
        EXPECT_TRUE(building.removeBlockLocal(0, 0, 0));
        states.push_back(saved(building));
        EXPECT_TRUE(history.undo());
        states.push_back(saved(building));
        EXPECT_TRUE(history.redo());
        states.push_back(saved(building));
        // Synced before journalText reads the file back.
        EXPECT_TRUE(journal.sync());
        return states;
    }

    ShaderProgramBase* program = nullptr;
    std::vector<std::unique_ptr<ObjectBuilt>> buildings;
    std::string journalName;
};

TEST_F(EditJournalTest, ReplayMakesTheSameBuilding) {
    ObjectBuilt& original = newBuilding();
    const std::vector<std::string> states = journalledEdits(original);
    const std::string text = journalText();
    // The last word of the header names the base: new for a fresh one.
    EXPECT_EQ(text.substr(0, text.find('\n')), "velmur journal 1 new");

    ObjectBuilt& copy = newBuilding();
    EditJournal::Contents contents;
    CoutCapture quiet;
    EXPECT_EQ(replayed(text, copy, contents), 5u);
    EXPECT_EQ(contents.base, EditJournal::Base::fresh);
    // damagedLine 0 means no damaged line was found.
    EXPECT_EQ(contents.damagedLine, 0u);
    EXPECT_TRUE(sameText(saved(copy), states.back()));
}

TEST_F(EditJournalTest, ACutOrDamagedJournalGivesItsWholeRecordsOnly) {
    ObjectBuilt& original = newBuilding();
    const std::vector<std::string> states = journalledEdits(original);
    const std::string text = journalText();
    // Start of the last line: searching back from size - 2 passes over the final newline.
    const size_t lastLine = text.rfind('\n', text.size() - 2) + 1;
    const size_t thirdRecord = text.find("remove");
    std::string flipped = text;
    flipped[thirdRecord + 7] = '5';  // "remove 5 0 0": the checksum no longer matches
    struct Case {
        const char* name;
        std::string text;
        size_t made;
        size_t damagedLine;
    } cases[] = {
        {"last record cut in half", text.substr(0, lastLine + (text.size() - lastLine) / 2), 4, 6},
        {"last line end missing", text.substr(0, text.size() - 1), 4, 6},
        {"a record altered", flipped, 2, 4},
    };
    for (const Case& c : cases) {
        ObjectBuilt& copy = newBuilding();
        EditJournal::Contents contents;
        CoutCapture quiet;
        // Records after the damage are not made, even where they are whole.
        EXPECT_EQ(replayed(c.text, copy, contents), c.made) << "case " << c.name;
        EXPECT_EQ(contents.damagedLine, c.damagedLine) << "case " << c.name;
        // The copy matches the save after its last made record.
        EXPECT_TRUE(sameText(saved(copy), states[c.made - 1])) << "case " << c.name;
    }
}

// Palette edits are commands as the others: journalled, undone with the blocks of their step,
// and replayed into the same colours.
TEST_F(EditJournalTest, PaletteEditsAreJournalledUndoneAndReplayed) {
    ObjectBuilt& original = newBuilding();
    const std::string start = saved(original);
    std::vector<std::string> states;
    {
        EditJournal journal;
        ASSERT_TRUE(journal.start(journalName, EditJournal::Base::fresh));
        EditHistory history(original);
        history.onStep = [&](const std::string& line) { EXPECT_TRUE(journal.append(line)); };
        CoutCapture quiet;
        // Palette code 9 gets a new colour; then a group fills cells and changes code 0 in one
        // step.
        ASSERT_TRUE(history.apply(BuildingCommand::palette(9, Vector4D(0.1f, 0.2f, 0.3f, 1.0f))));
        states.push_back(saved(original));
        ASSERT_TRUE(history.apply(BuildingCommand::group(
            {BuildingCommand::fill(2, 0, 0, 3, 1, 0, 0, 0, 3),
             BuildingCommand::palette(0, Vector4D(1.0f, 0.5f, 0.0f, 0.5f))})));
        states.push_back(saved(original));
        EXPECT_FALSE(history.apply(BuildingCommand::palette(0, Vector4D(1.0f, 0.5f, 0.0f, 0.5f))))
            << "a colour as it is changes nothing";
        // One undo takes back the whole group, fill and colour together.
        ASSERT_TRUE(history.undo());
        EXPECT_TRUE(sameText(saved(original), states[0]));
        ASSERT_TRUE(history.undo());
        // A second undo takes back the first palette edit, giving the setup building.
        EXPECT_TRUE(sameText(saved(original), start));
        ASSERT_TRUE(history.redo());
        ASSERT_TRUE(history.redo());
        EXPECT_TRUE(sameText(saved(original), states[1]));
        ASSERT_TRUE(journal.sync());
    }
    // Floats are written with nine significant digits, so 0.1f reads back as the same float.
    EXPECT_NE(journalText().find("\npalette 9 0.100000001 0.200000003 0.300000012 1 #"),
              std::string::npos)
        << journalText();
    ObjectBuilt& copy = newBuilding();
    EditJournal::Contents contents;
    CoutCapture quiet;
    // Six records: the two applies, two undos and two redos; the refused apply wrote none.
    EXPECT_EQ(replayed(journalText(), copy, contents), 6u);
    // The replayed copy ends on the colours and cells of states[1].
    EXPECT_TRUE(sameText(saved(copy), states[1]));
}

TEST_F(EditJournalTest, BadJournalsAreRefusedWithTheirLine) {
    // The message last printed when the header is missing or not understood.
    const std::string noHeader = "[ERROR] journal without its header line";
    struct Case {
        const char* name;
        std::string text;
        bool read;
        size_t made;
        std::string lastLine;
    } cases[] = {
        {"empty", "", false, 0, noHeader},
        {"another file", "ObjectBuilt\n0\n", false, 0, noHeader},
        {"unknown base", "velmur journal 1 other\n", false, 0, noHeader},
        {"header cut", "velmur journal 1 fil", false, 0, noHeader},
        {"header only", "velmur journal 1 file\n", true, 0, ""},
        {"removal of an empty cell",
         "velmur journal 1 new\n" + EditJournal::sealed("remove 4 4 4") + "\n", true, 0,
         "[ERROR] journal record cannot be made, replay stops: remove 4 4 4"},
        {"unknown block", "velmur journal 1 new\n" + EditJournal::sealed("add 1 0 0 99 0 0") + "\n",
         true, 0, "[ERROR] journal record cannot be made, replay stops: add 1 0 0 99 0 0"},
        {"rotation past the table",
         "velmur journal 1 new\n" + EditJournal::sealed("add 1 0 0 0 24 0") + "\n", true, 0,
         "[ERROR] journal record cannot be made, replay stops: add 1 0 0 0 24 0"},
        {"undo with nothing to undo", "velmur journal 1 new\n" + EditJournal::sealed("undo") + "\n",
         true, 0, "[ERROR] journal record cannot be made, replay stops: undo"},
        {"palette code past 255",
         "velmur journal 1 new\n" + EditJournal::sealed("palette 256 0 0 0 1") + "\n", true, 0,
         "[ERROR] journal record cannot be made, replay stops: palette 256 0 0 0 1"},
        {"palette value past 1",
         "velmur journal 1 new\n" + EditJournal::sealed("palette 7 0 2 0 1") + "\n", true, 0,
         "[ERROR] journal record cannot be made, replay stops: palette 7 0 2 0 1"},
    };
    // Bad headers fail the read itself; a bad record reads but stops replay at that record, so
    // nothing is made and the building's save is unchanged.
    for (const Case& c : cases) {
        ObjectBuilt& building = newBuilding();
        const std::string before = saved(building);
        std::istringstream in(c.text);
        EditJournal::Contents contents;
        // Captures the log so its last line can be compared with the expected message; an empty
        // capture compares as an empty string.
        CoutCapture capture;
        EXPECT_EQ(EditJournal::read(in, contents), c.read) << "case " << c.name;
        EditHistory history(building);
        if (c.read) {
            // Replay runs only after a successful read.
            EXPECT_EQ(EditJournal::replay(contents, history), c.made) << "case " << c.name;
        }
        const std::vector<std::string> lines = capture.lines();
        EXPECT_EQ(lines.empty() ? "" : lines.back(), c.lastLine) << "case " << c.name;
        EXPECT_TRUE(sameText(saved(building), before)) << "case " << c.name;
    }
}

}  // namespace
