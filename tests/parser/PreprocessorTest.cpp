/*
 * Tests #include expansion against files written into a fresh temporary directory per test. Each
 * table case writes its files and runs process into a string that starts as previous. It then
 * compares the result flag, the output and the captured log lines, and removes its files so the
 * next case starts from an empty directory. The cases show that each included text ends with a
 * line feed, that carriage returns are dropped, and that including a file already on the current
 * chain fails while including it again later does not.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "parser/Preprocessor.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh directory for the files it includes.
class PreprocessorFiles : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "velmur-include-XXXXXX").string();
        // mkdtemp rewrites the trailing XXXXXX in place, which is why the pattern is a writable
        // std::string passed through data().
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        directory = pattern;
    }
    void TearDown() override { fs::remove_all(directory); }

    void write(const std::string& name, const std::string& text) {
        // Binary mode keeps \r\n as written, so the CRLF case really reaches the preprocessor with
        // carriage returns.
        std::ofstream(directory / name, std::ios::binary) << text;
    }

    fs::path directory;
};

struct IncludeCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::string source;
    bool succeeds;
    std::string output;
    std::vector<std::string> lines;
};

// In the directive line case, A1\nA2 gains a line feed and the line feed after the directive
// stays, giving A1\nA2\n\nmain\n. Text between #include and the opening quote is dropped, as
// <junk> shows. On failure, the output keeps what was expanded before the failing directive. The
// recursion check catches ./a even though the file was first included as a.
const IncludeCase includeCases[] = {
    {"no directive", {}, "void main() {}\n", true, "void main() {}\n", {}},
    {"directive line",
     {{"a.glsl", "A1\nA2"}},
     "#include \"a.glsl\"\nmain\n",
     true,
     "A1\nA2\n\nmain\n",
     {}},
    {"anywhere in a line, with what stands before the quote",
     {{"a", "A\n"}},
     "x #include <junk> \"a\" y",
     true,
     "x A\n y",
     {}},
    {"directive at the start of an included text",
     {{"a", "#include \"b\"\nA"}, {"b", "B"}},
     "#include \"a\"",
     true,
     "B\n\nA\n",
     {}},
    {"short included text followed by another directive",
     {{"s", "x"}, {"t", "T"}},
     "#include \"s\"#include \"t\"",
     true,
     "x\nT\n",
     {}},
    {"directive later in an included text",
     {{"a", "A\n// the common part\n#include \"c\"\n"}, {"c", "C"}},
     "#include \"a\"\nmain",
     true,
     "A\n// the common part\nC\n\n\nmain",
     {}},
    {"same file twice, and through two others",
     {{"a", "#include \"c\"a"}, {"b", "#include \"c\"b"}, {"c", "c"}},
     "#include \"a\"#include \"b\"#include \"a\"",
     true,
     "c\na\nc\nb\nc\na\n",
     {}},
    {"lines end with a line feed whatever the file wrote",
     {{"crlf", "1\r\n2\r\n"}},
     "#include \"crlf\"",
     true,
     "1\n2\n",
     {}},
    {"empty file", {{"empty", ""}}, "[#include \"empty\"]", true, "[]", {}},
    {"missing file",
     {},
     "#include \"nope.h\"\nmain",
     false,
     "\nmain",
     {"[Error] unable to open file", "[Error] preprocessing cannot find include file: nope.h"}},
    {"missing file inside an included one",
     {{"a", "A #include \"gone\""}},
     "#include \"a\"",
     false,
     "A \n",
     {"[Error] unable to open file", "[Error] preprocessing cannot find include file: gone"}},
    {"no file name",
     {},
     "#include a.h\n",
     false,
     "#include a.h\n",
     {"[Error] preprocessing include with no defined file"}},
    {"ill-formed file name",
     {},
     "#include \"a.h\n",
     false,
     "#include \"a.h\n",
     {"[Error] preprocessing include with ill-formed file name"}},
    {"file that includes itself",
     {{"self", "S #include \"self\""}},
     "#include \"self\"",
     false,
     "S \n",
     {"[Error] preprocessing recursive include of file: self"}},
    {"files that include each other",
     {{"a", "a #include \"b\""}, {"b", "b #include \"./a\""}},
     "#include \"a\"",
     false,
     "a b \n\n",
     {"[Error] preprocessing recursive include of file: ./a"}},
    {"name running past the end of an included text keeps that file on the chain",
     {{"a", "#include \"x"}, {"x\ny", "#include \"a\""}},
     "#include \"a\"y\"",
     false,
     "\n",
     {"[Error] preprocessing recursive include of file: a"}},
};

TEST_F(PreprocessorFiles, ExpandsIncludes) {
    for (const IncludeCase& c : includeCases) {
        for (const auto& [name, text] : c.files) write(name, text);
        Preprocessor preprocessor;
        preprocessor.directory = directory.string();
        preprocessor.setSource(c.source);
        std::string out = "previous";
        test::CoutCapture cap;
        // process returns the success flag and writes the expanded text into out, replacing
        // previous.
        EXPECT_EQ(preprocessor.process(out), c.succeeds) << "case " << c.name;
        EXPECT_EQ(out, c.output) << "case " << c.name;
        EXPECT_EQ(cap.lines(), c.lines) << "case " << c.name;
        // Files are removed after every case so a later case cannot find an earlier case's file.
        for (const auto& entry : c.files) fs::remove(directory / entry.first);
    }
}

TEST_F(PreprocessorFiles, EmptySourceLeavesTheOutputAlone) {
    Preprocessor preprocessor;
    std::string out = "kept";
    test::CoutCapture cap;
    EXPECT_TRUE(preprocessor.process(out));
    EXPECT_EQ(out, "kept");
    // With no source set, process still succeeds, logs one warning and does not touch the output.
    EXPECT_EQ(cap.lines(), std::vector<std::string>{"[Warning] stop pre-processing empty source"});
}

TEST_F(PreprocessorFiles, RunsAgainWithAFreshChain) {
    write("a", "A");
    Preprocessor preprocessor;
    preprocessor.directory = directory.string();
    preprocessor.setSource("#include \"a\"#include \"a\"");
    // Both runs give the same text, so the chain of files being included does not carry over
    // between process calls, and a file included twice in a row is not taken for recursion.
    for (int run = 0; run < 2; ++run) {
        std::string out;
        EXPECT_TRUE(preprocessor.process(out)) << "run " << run;
        EXPECT_EQ(out, "A\nA\n") << "run " << run;
    }
}

}  // namespace
}  // namespace velmur
