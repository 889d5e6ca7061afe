/*
 * Exercises the ShaderProgramManager singleton with shader files written into a per-test scratch
 * directory: failed and cached requests, definition files that join and include sources, fallback
 * from failed definitions to the plain source files, verbose tracing, current-program tracking and
 * dump. A request for a name first tries the definition file shader<name>.gdef, then the files
 * shaderV<name>.glsl and shaderF<name>.glsl, then builds the program and caches it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "render/GLHeaders.h"
#include "render/RenderTestSupport.h"
#include "render/ShaderProgramManagerBase.h"
#include "support/CoutCapture.h"
#include "support/GLFixture.h"

namespace velmur::test {
namespace {

// A minimal pair that compiles and links; programs built from the plain source files use it.
const char* kVertex =
    "#version 330 core\nin vec3 in_Position;\n"
    "void main() { gl_Position = vec4(in_Position, 1.0); }\n";
const char* kFragment =
    "#version 330 core\nout vec4 colour;\nvoid main() { colour = vec4(1.0); }\n";

class ShaderProgramManagerGLTest : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        manager = ShaderProgramManager::getInstance();
        ASSERT_NE(manager, nullptr);
        // The manager joins this path directly to file names, so it needs the trailing slash;
        // names taken from a definition get another slash, as the include trace expects.
        prefix = scratchDirectory() + "/";
        manager->setPath(prefix);
    }

    // The two source files of a program without definition.
    void writeRaw(const std::string& name) {
        writeFile("shaderV" + name + ".glsl", kVertex);
        writeFile("shaderF" + name + ".glsl", kFragment);
    }

    // Reads the bound program from GL itself, so tests can see what the manager skipped.
    static unsigned int currentGLProgram() {
        GLint name = 0;
        glGetIntegerv(GL_CURRENT_PROGRAM, &name);
        return static_cast<unsigned int>(name);
    }

    ShaderProgramManager* manager = nullptr;
    std::string prefix;
};

TEST_F(ShaderProgramManagerGLTest, MissingFilesFailEveryTimeWithTheSameLines) {
    const std::vector<std::string> expected = {
        "[Warning] unable to open shader definition file",
        "[ERROR] unable to open source file: " + prefix + "shaderVGhost.glsl",
        "[ERROR] Shader program: [Ghost] not loadable !"};
    // The second attempt prints the same lines, so a failed name is not cached and is looked up
    // again; once the vertex file is missing, no fragment file is reported.
    for (int attempt = 0; attempt < 2; ++attempt) {
        CoutCapture capture;
        EXPECT_EQ(manager->getProgram("Ghost"), nullptr) << "attempt " << attempt;
        EXPECT_EQ(capture.lines(), expected) << "attempt " << attempt;
    }
    EXPECT_TRUE(manager->getPrograms().empty());
}

TEST_F(ShaderProgramManagerGLTest, ProgramsAreBuiltOnceAndCached) {
    writeRaw("Plain");
    ShaderProgram* first = manager->getProgram("Plain");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->codeName, "Plain");
    // The files are not read again: the second request succeeds without them.
    std::filesystem::remove(prefix + "shaderVPlain.glsl");
    std::filesystem::remove(prefix + "shaderFPlain.glsl");
    CoutCapture capture;
    // The same pointer with no output: the cache answers before any file is opened.
    EXPECT_EQ(manager->getProgram("Plain"), first);
    EXPECT_EQ(capture.str(), "");
    EXPECT_EQ(manager->getPrograms().size(), 1u);
}

TEST_F(ShaderProgramManagerGLTest, DefinitionsConcatenateRepeatedElementsAndExpandIncludes) {
    writeFile("common.glsl", "in vec3 in_Position;\n");
    writeFile("head.glsl", "#version 330 core\n#include \"common.glsl\"\n");
    writeFile("body.glsl", "void main() { gl_Position = vec4(in_Position, 1.0); }\n");
    writeFile("white.glsl", kFragment);
    writeFile("shaderJoined.gdef",
              "<vertex><file>head.glsl</file></vertex>\n<ignored><file>x</file></ignored>\n"
              "<fragment><file>white.glsl</file></fragment>\n"
              "<vertex><file>body.glsl</file></vertex>\n");
    manager->verbose = true;  // the interpreter then traces each processed source
    CoutCapture capture;
    ShaderProgram* program = manager->getProgram("Joined");
    ASSERT_NE(program, nullptr) << capture.str();
    // head.glsl's include line becomes common.glsl's text while its own line break stays, which
    // gives the blank line; body.glsl, from the second vertex element, is appended after it.
    EXPECT_EQ(program->getVertex()->getSource(),
              "#version 330 core\nin vec3 in_Position;\n\n"
              "void main() { gl_Position = vec4(in_Position, 1.0); }\n");
    // Elements are traced in file order: vertex, fragment, then the second vertex.
    EXPECT_TRUE(linesInOrder(
        capture.lines(),
        {"[Information] vertex is being processed",
         "[Information] file name: " + prefix + "/head.glsl",
         "[Information] source after processing: ", "[Information] end of source  ",
         "[Information] fragment is being processed", "[Information] vertex is being processed"}))
        << capture.str();
}

TEST_F(ShaderProgramManagerGLTest, FailedDefinitionsFallBackToCleanSourceFiles) {
    // Each definition appends valid text to the vertex source before it fails; what the
    // source files then bring must compile on its own.
    writeFile("good.glsl", kVertex);
    writeFile("broken.glsl", "#include \"absent.glsl\"\n");
    struct Case {
        const char* name;
        const char* definition;
        const char* message;  // what tells the definition failed; null when silent
    } cases[] = {
        {"FileMissing",
         "<vertex><file>good.glsl</file></vertex><fragment><file>no.glsl</file>"
         "</fragment>",
         "[ERROR] unable to open source file: "},
        {"NoFileElement",
         "<vertex><file>good.glsl</file></vertex><fragment><name>x</name>"
         "</fragment>",
         nullptr},
        {"BadInclude",
         "<vertex><file>good.glsl</file></vertex><fragment><file>broken.glsl"
         "</file></fragment>",
         "[Error] preprocessing cannot find include file: absent.glsl"},
        {"BadSyntax", "<vertex><file>good.glsl</file></vertex><fragment><file>x</fragment>",
         "[ERROR] end name is wrong: "},
    };
    // Matching kVertex exactly shows that the text good.glsl added before each failure was
    // dropped, not kept in front of the raw file's source.
    for (const Case& c : cases) {
        writeFile(std::string("shader") + c.name + ".gdef", c.definition);
        writeRaw(c.name);
        CoutCapture capture;
        ShaderProgram* program = manager->getProgram(c.name);
        ASSERT_NE(program, nullptr) << "case " << c.name << "\n" << capture.str();
        EXPECT_EQ(program->getVertex()->getSource(), kVertex) << "case " << c.name;
        EXPECT_EQ(program->getFragment()->getSource(), kFragment) << "case " << c.name;
        if (c.message) {
            EXPECT_TRUE(capture.contains(c.message)) << "case " << c.name;
        }
    }
}

TEST_F(ShaderProgramManagerGLTest, EmptyDefinitionLeavesEmptySourcesThatDoNotMake) {
    writeFile("shaderEmpty.gdef", "<comment>nothing to build</comment>\n");
    writeRaw("Empty");  // not tried: the definition itself succeeded
    CoutCapture capture;
    // The definition parses, so the raw files are not read; its empty sources fail to make, which
    // prints not makable rather than not loadable and caches nothing.
    EXPECT_EQ(manager->getProgram("Empty"), nullptr);
    EXPECT_TRUE(capture.contains("[ERROR] Shader program not makable !")) << capture.str();
    EXPECT_FALSE(capture.contains("not loadable")) << capture.str();
    EXPECT_TRUE(manager->getPrograms().empty());
}

TEST_F(ShaderProgramManagerGLTest, VerboseRequestTellsWhereSourcesComeFrom) {
    writeRaw("Told");
    manager->verbose = true;
    CoutCapture capture;
    ShaderProgram* program = manager->getProgram("Told");
    ASSERT_NE(program, nullptr);
    // The manager's verbose flag passes to the programs it builds.
    EXPECT_TRUE(program->verbose);
    // The missing definition only warns; the trace then goes on to the raw file names and the
    // program's binding dump.
    EXPECT_TRUE(linesInOrder(
        capture.lines(),
        {"[Information] creating program for Told",
         "[Information] file for definition source: " + prefix + "shaderTold.gdef",
         "[Warning] unable to open shader definition file",
         "[Information] vertex name " + prefix + "shaderVTold.glsl",
         "[Information] fragment name " + prefix + "shaderFTold.glsl",
         "[Information] Vertex shader source read", "[Information] Fragment shader source read",
         "--------------------------------------------------- Start values At binding"}))
        << capture.str();
}

TEST_F(ShaderProgramManagerGLTest, UseProgramSkipsOnlyWhatIsReallyCurrent) {
    writeRaw("A");
    writeRaw("B");
    ShaderProgram* a = manager->getProgram("A");
    ShaderProgram* b = manager->getProgram("B");
    ASSERT_TRUE(a && b);

    // The manager records a as current and binds it.
    manager->useProgram(a);
    EXPECT_EQ(currentGLProgram(), a->getProgramRaw());
    // Making it current again does nothing: GL keeps what was set behind the manager's back.
    b->use();
    // The manager believes a is already current, so it skips the bind and GL keeps b.
    manager->useProgram(a);
    EXPECT_EQ(currentGLProgram(), b->getProgramRaw());
    // A null request changes neither the manager's record nor GL.
    manager->useProgram(nullptr);
    EXPECT_EQ(manager->getCurrentProgram(), a);
    EXPECT_EQ(currentGLProgram(), b->getProgramRaw());

    // Whatever leaves GL without a program also clears the manager's current program.
    struct Case {
        const char* name;
        std::function<void()> unbind;
    } cases[] = {
        {"unUse", [&] { a->unUse(); }},
        {"failed request",
         [&] {
             // A failed request unbinds too; quiet keeps its error lines out of the output.
             CoutCapture quiet;
             (void)manager->getProgram("Ghost");
         }},
        {"deleted program", [&] { delete buildProgram(kVertex, kFragment); }},
    };
    // Each unbinding must also clear the manager's record; otherwise the second useProgram(a)
    // would be skipped and GL would stay at 0.
    for (const Case& c : cases) {
        manager->useProgram(a);
        c.unbind();
        EXPECT_EQ(currentGLProgram(), 0u) << "case " << c.name;
        EXPECT_EQ(manager->getCurrentProgram(), nullptr) << "case " << c.name;
        manager->useProgram(a);
        EXPECT_EQ(currentGLProgram(), a->getProgramRaw()) << "case " << c.name;
    }
}

TEST_F(ShaderProgramManagerGLTest, DumpListsPathAndPrograms) {
    writeRaw("Only");
    ShaderProgram* program = manager->getProgram("Only");
    ASSERT_NE(program, nullptr);
    CoutCapture capture;
    manager->dump();
    std::vector<std::string> lines = capture.lines();
    ASSERT_GE(lines.size(), 6u);
    // isVerbose prints as 0, and each cached program is listed by its code, followed by its own
    // dump.
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
              (std::vector<std::string>{
                  "path: " + prefix, "isVerbose: 0", "code Shader: Only", "Shader: ",
                  "program: " + std::to_string(program->getProgramRaw()), "codeName: Only"}));
}

TEST_F(ShaderProgramManagerGLTest, InitInstallsOneManager) {
    EXPECT_TRUE(ShaderProgramManagerBase::init());
    // init keeps the manager the fixture already got rather than replacing it.
    EXPECT_EQ(ShaderProgramManager::getInstance(), manager);
    EXPECT_STREQ(manager->getInstanceClassName(), "ShaderProgramManagerBase");
    ShaderProgramManager::endService();
    EXPECT_EQ(ShaderProgramManager::getInstance(), nullptr);
    // After endService, init installs a manager again; the test asks only that one exists.
    EXPECT_TRUE(ShaderProgramManagerBase::init());
    EXPECT_NE(ShaderProgramManager::getInstance(), nullptr);
}

}  // namespace
}  // namespace velmur::test
