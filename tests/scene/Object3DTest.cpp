/*
 * These tests check Object3D, which writes the name of its shader program after the IObject3D
 * block and on load looks that name up to set both shaderProgram and its structure's program. The
 * registry's program is saved under the name Plain. When the lookup fails, load prints error lines
 * and then the next ten words of the stream, each with its index. Drawing needs a program and a
 * visible object.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "render/GLBaseStructure.h"
#include "scene/Object3D.h"
#include "scene/SceneTestSupport.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

// The lines written after the program lookup failed, with the ten words that follow.
std::vector<std::string> notFoundLines(const std::vector<std::string>& words) {
    // After the two fixed lines there is one line per word, numbered from [0].
    std::vector<std::string> lines = {"[ERROR] ShaderType not found in Object3D",
                                      "[Information] dump of following information"};
    for (size_t i = 0; i < words.size(); ++i)
        lines.push_back("[Information] [" + std::to_string(i) + "]" + words[i]);
    return lines;
}

std::vector<std::string> lastLines(const std::vector<std::string>& lines, size_t n) {
    // Returns the last n lines, or all of them when there are fewer.
    return lines.size() < n ? lines : std::vector<std::string>(lines.end() - n, lines.end());
}

// The element type 1 followed by the four identity rows, that is, a saved IObject3D record without
// its class name.
const std::string kBlock = "1\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n";

TEST(Object3DTest, SavesTheProgramNameAfterTheObjectBlockAndLoadsItBack) {
    ProgramRegistry registry;
    Object3D object;
    object.setShaderProgram(registry.program);
    EXPECT_EQ(object.structure->getShaderProgram(), registry.program);
    *object.getMatrixObjectChange() = translation(4, 5, 6);
    const std::string text = savedText(object);
    // The object block written for a translation by (4, 5, 6), followed by the program name Plain.
    EXPECT_EQ(text, "Object3D\n1\n1\n0\n0\n4\n0\n1\n0\n5\n0\n0\n1\n6\n0\n0\n0\n1\nPlain\n");

    std::istringstream in(text.substr(std::string("Object3D\n").size()));
    Object3D loaded;
    EXPECT_TRUE(loaded.load(in));
    EXPECT_EQ(loaded.shaderProgram, registry.program);
    EXPECT_EQ(loaded.structure->getShaderProgram(), registry.program);
    EXPECT_TRUE(matrixNear(*loaded.matrixObject, translation(4, 5, 6)));
}

// A form without the program's name could never be read back.
TEST(Object3DTest, WithoutANamedProgramNothingIsSaved) {
    ShaderProgramBase unnamed;
    // A null program and an unnamed program are both refused before anything is written, so the
    // stream stays empty.
    for (ShaderProgramBase* program : {static_cast<ShaderProgramBase*>(nullptr), &unnamed}) {
        Object3D object;
        object.setShaderProgram(program);
        std::ostringstream out;
        CoutCapture capture;
        EXPECT_FALSE(object.save(out));
        EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                       "[ERROR] Object3D without shader program name not saved"});
        EXPECT_EQ(out.str(), "") << "a refused object writes no part of its record";
    }
}

TEST(Object3DTest, UnknownProgramShowsTheTenWordsThatFollow) {
    const std::vector<std::string> words = {"w0", "w1", "w2", "w3", "w4",
                                            "w5", "w6", "w7", "w8", "w9"};
    std::string tail;
    for (const std::string& w : words) tail += w + "\n";
    // w10 must be the first word left unread, which shows that exactly ten words are consumed.
    tail += "w10\n";
    {
        // Without a manager no program is known.
        std::istringstream in(kBlock + "Plain\n" + tail);
        Object3D object;
        CoutCapture capture;
        EXPECT_FALSE(object.load(in));
        EXPECT_EQ(capture.lines(), notFoundLines(words));
        std::string next;
        in >> next;
        EXPECT_EQ(next, "w10");
    }
    {
        ProgramRegistry registry;
        std::istringstream in(kBlock + "Ghost\n" + tail);
        Object3D object;
        CoutCapture capture;
        EXPECT_FALSE(object.load(in));
        EXPECT_TRUE(capture.contains("[ERROR] Shader program: [Ghost] not loadable !"));
        // The unknown name adds an error line of its own before the twelve lines of the failed
        // lookup.
        EXPECT_EQ(lastLines(capture.lines(), 12), notFoundLines(words));
        EXPECT_EQ(object.shaderProgram, nullptr);
    }
}

TEST(Object3DTest, TruncatedFormsFailWithoutReadingPastTheEnd) {
    ProgramRegistry registry;
    {
        std::istringstream in(kBlock);
        Object3D object;
        CoutCapture capture;
        EXPECT_FALSE(object.load(in));
        const std::vector<std::string> lines = capture.lines();
        ASSERT_FALSE(lines.empty());
        // With nothing after the block, reading the name fails with [ERROR]3, and the ten dumped
        // words come out empty instead of reading past the end.
        EXPECT_EQ(lines.front(), "[ERROR]3");
        EXPECT_EQ(lastLines(lines, 12), notFoundLines(std::vector<std::string>(10, "")));
    }
    {
        std::istringstream in("1\n1\n0\n");
        Object3D object;
        CoutCapture capture;
        EXPECT_FALSE(object.load(in));
        // A matrix that breaks off fails inside the base block, so no name lookup is attempted.
        EXPECT_EQ(capture.lines(), std::vector<std::string>{"[ERROR]2"});
    }
}

// The program pointer is shared, while the structure is new for the copy but bound to the same
// program. The colors, the colored flag and the age are copied.
TEST(Object3DTest, CopySharesProgramAndTextureAndGetsItsOwnStructure) {
    ShaderProgramBase program;
    Object3D source;
    source.setShaderProgram(&program);
    source.colored = true;
    source.colors[1] = Vector4D(0, 1, 0, 1);
    source.setAge(2.5f);

    Object3D copy(source);
    EXPECT_EQ(copy.shaderProgram, &program);
    EXPECT_NE(copy.structure, nullptr);
    EXPECT_NE(copy.structure, source.structure);
    EXPECT_EQ(copy.structure->getShaderProgram(), &program);
    EXPECT_TRUE(copy.colored);
    EXPECT_TRUE(vectorNear(copy.colors[1], Vector4D(0, 1, 0, 1)));
    EXPECT_EQ(copy.age, 2.5f);
}

TEST(Object3DTest, WithoutProgramOrWhenHiddenDrawDoesNothing) {
    ProgramRegistry registry;
    Object3D orphan;
    orphan.draw();
    Object3D hidden;
    hidden.setShaderProgram(registry.program);
    hidden.hide();
    hidden.draw();
    // Neither draw makes a program current or sets its pMObject.
    EXPECT_EQ(ShaderProgramManager::getInstance()->getCurrentProgram(), nullptr);
    EXPECT_EQ(registry.program->pMObject, nullptr);
}

}  // namespace
}  // namespace velmur::test
