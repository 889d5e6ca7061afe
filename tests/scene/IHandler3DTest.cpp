/*
 * These tests check IHandler3D, which holds one representative object per level of detail for
 * levels 0 to 3, keeps the one for the current level in current, and draws only that one. By
 * default the handler owns what it holds and deletes it on replacement, release or destruction.
 * Each ProbeObject writes entries such as "fine draw" or "coarse deleted" into a journal vector,
 * so each test can compare that journal with the draws and deletions it expects. CoutCapture
 * collects console lines so the range errors can be checked word for word.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "scene/IHandler3D.h"
#include "scene/ProbeObject.h"
#include "scene/SceneTestSupport.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

// One object placed on levels 1, 2 and 3 must be deleted only once when the handler leaves scope;
// a second deletion would show up as a repeated "coarse deleted".
TEST(IHandler3DTest, ARepresentativeSharedByLevelsIsDeletedOnce) {
    std::vector<std::string> journal;
    {
        IHandler3D handler;
        auto* coarse = new ProbeObject("coarse", &journal);
        handler.setRepresentative(0, new ProbeObject("fine", &journal));
        handler.setRepresentative(1, coarse);
        handler.setRepresentative(2, coarse);
        handler.setRepresentative(3, coarse);
    }
    // Sorting makes the check independent of the order in which destruction visits the levels.
    std::sort(journal.begin(), journal.end());
    EXPECT_EQ(journal, (std::vector<std::string>{"coarse deleted", "fine deleted"}));
}

// Levels -1 and 4 lie just outside 0 to 3, and setRepresentative and setLOD each print one error
// line for them, which is why the same line is expected twice.
TEST(IHandler3DTest, LevelsOutsideTheRangeChangeNothing) {
    struct Case {
        short level;
        const char* line;
    } cases[] = {{-1, "[ERROR] representative lod of IHandler3D under range"},
                 {4, "[ERROR] representative lod of IHandler3D over range"}};
    for (const Case& c : cases) {
        std::vector<std::string> journal;
        IHandler3D handler;
        auto* only = new ProbeObject("only", &journal);
        handler.setRepresentative(0, only);
        // The stray lives on the stack, so the checks below prove that it never reaches a slot the
        // owning handler would later delete.
        ProbeObject stray("stray", nullptr);
        {
            CoutCapture capture;
            handler.setRepresentative(c.level, &stray);
            handler.setLOD(c.level);
            EXPECT_EQ(capture.lines(), (std::vector<std::string>{c.line, c.line}))
                << "case " << c.level;
        }
        for (short level = 0; level < 4; ++level)
            EXPECT_NE(handler.getRepresentative(level), &stray) << "case " << c.level;
        // A level outside the range reads as nullptr instead of indexing past the slots.
        EXPECT_EQ(handler.getRepresentative(c.level), nullptr) << "case " << c.level;
        EXPECT_EQ(handler.lod, 0) << "case " << c.level;
        EXPECT_EQ(handler.current, only) << "case " << c.level;
    }
}

// At level 0 "fine draw" is written and at level 1 "coarse draw". Level 2 has no representative,
// so current is null and drawing writes nothing. After hide, drawing at level 0 writes nothing
// either.
TEST(IHandler3DTest, DrawsTheRepresentativeOfTheCurrentLevel) {
    std::vector<std::string> journal;
    IHandler3D handler;
    handler.setRepresentative(0, new ProbeObject("fine", &journal));
    handler.setRepresentative(1, new ProbeObject("coarse", &journal));
    handler.draw();
    handler.setLOD(1);
    handler.draw();
    handler.setLOD(2);
    EXPECT_EQ(handler.current, nullptr);
    handler.draw();
    handler.setLOD(0);
    handler.hide();
    handler.draw();
    EXPECT_EQ(journal, (std::vector<std::string>{"fine draw", "coarse draw"}));
}

TEST(IHandler3DTest, TheCurrentRepresentativeStandsWhereTheHandlerStands) {
    IHandler3D handler;
    auto* fine = new IObject3D();
    auto* coarse = new IObject3D();
    handler.setRepresentative(0, fine);
    handler.setRepresentative(1, coarse);
    *handler.getMatrixObjectChange() = translation(4, 0, -2);
    handler.changeMatrixObject();
    EXPECT_TRUE(matrixNear(*fine->matrixObject, translation(4, 0, -2)));
    EXPECT_NE(fine->matrixObject, handler.matrixObject) << "a copy, not a link";
    EXPECT_TRUE(vectorNear(fine->worldLimitMin, P(4, 0, -2)));
    EXPECT_TRUE(vectorNear(handler.worldLimitMin, P(4, 0, -2)));

    // A level change brings the newly chosen one to the same place.
    handler.setLOD(1);
    EXPECT_TRUE(matrixNear(*coarse->matrixObject, translation(4, 0, -2)));
}

// Putting shared on level 0 drops the only reference to first, so first is deleted. Clearing level
// 1 deletes nothing, because shared is still held at levels 0 and 2.
TEST(IHandler3DTest, ReplacingOrRemovingRepresentatives) {
    std::vector<std::string> journal;
    IHandler3D handler;
    auto* first = new ProbeObject("first", &journal);
    auto* shared = new ProbeObject("shared", &journal);
    handler.setRepresentative(0, first);
    handler.setRepresentative(1, shared);
    handler.setRepresentative(2, shared);

    // An owned representative that nothing holds any more would be lost.
    handler.setRepresentative(0, shared);
    EXPECT_EQ(journal, std::vector<std::string>{"first deleted"});
    EXPECT_EQ(handler.current, shared);
    handler.setRepresentative(1, nullptr);
    EXPECT_EQ(journal, std::vector<std::string>{"first deleted"}) << "still held at 0 and 2";

    // Removal gives the object back: not deleted, and no longer drawn.
    handler.removeRepresentative(shared);
    EXPECT_EQ(handler.current, nullptr);
    for (short level = 0; level < 4; ++level) EXPECT_EQ(handler.getRepresentative(level), nullptr);
    handler.draw();
    EXPECT_EQ(journal, std::vector<std::string>{"first deleted"});
    // After removal the handler no longer owns shared, so the test must delete it itself.
    delete shared;
}

TEST(IHandler3DTest, ReleaseAndInitEmptyTheLevels) {
    std::vector<std::string> journal;
    IHandler3D handler;
    auto* kept = new ProbeObject("kept", &journal);
    handler.setRepresentative(0, kept);
    // initRepresentatives empties the slots without deleting, which is why kept can be placed
    // again below.
    handler.initRepresentatives();
    EXPECT_EQ(handler.current, nullptr);
    EXPECT_TRUE(journal.empty());
    handler.setRepresentative(0, kept);
    handler.setRepresentative(3, kept);
    // releaseRepresentatives deletes kept once, even though it is held at levels 0 and 3.
    handler.releaseRepresentatives();
    EXPECT_EQ(journal, std::vector<std::string>{"kept deleted"});
    EXPECT_EQ(handler.current, nullptr);
    EXPECT_EQ(handler.getRepresentative(3), nullptr);
}

TEST(IHandler3DTest, ANonOwningHandlerDeletesNothing) {
    std::vector<std::string> journal;
    ProbeObject shared("shared", &journal), other("other", &journal);
    {
        IHandler3D handler;
        // With ownership off, neither replacing an object nor destroying the handler deletes
        // anything, which also makes it possible to use probes that live on the stack.
        handler.ownsRepresentatives = false;
        handler.setRepresentative(0, &shared);
        handler.setRepresentative(1, &shared);
        handler.setRepresentative(0, &other);
        handler.setRepresentative(1, &other);
        EXPECT_EQ(handler.current, &other);
    }
    EXPECT_TRUE(journal.empty());
}

// make returns false, and isMade ignores the handler's own made flag and reports the made flag of
// the current representative, the probe's third argument. The second call to setRepresentative
// deletes the first probe.
TEST(IHandler3DTest, MakesNothingAndReportsTheCurrentState) {
    IHandler3D handler;
    handler.made = true;
    EXPECT_FALSE(handler.make());
    EXPECT_FALSE(handler.isMade());
    handler.setRepresentative(0, new ProbeObject("made", nullptr, true));
    EXPECT_TRUE(handler.isMade());
    handler.setRepresentative(0, new ProbeObject("unmade", nullptr, false));
    EXPECT_FALSE(handler.isMade());
}

}  // namespace
}  // namespace velmur::test
