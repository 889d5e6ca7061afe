#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "parser/Interpreter.h"
#include "parser/Module.h"
#include "parser/Parser.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

// A subclass that acts on the tree, as a definition reader does.
class NameCollector : public Interpreter {
public:
    bool execute() override {
        if (!Interpreter::execute()) return false;
        Module* module = getParser()->getModule();
        for (const BaseParserElement* element : module->getAttributes()) names += element->name;
        return true;
    }
    std::string names;
};

TEST(Interpreter, ParsesTheSourceText) {
    test::CoutCapture quiet;
    NameCollector interpreter;
    interpreter.setSource("<vertex><file>a.vert</file></vertex>\n<fragment></fragment>");
    EXPECT_TRUE(interpreter.execute());
    EXPECT_EQ(interpreter.names, "vertexfragment");

    interpreter.setSource("<A>1</b>");
    EXPECT_FALSE(interpreter.execute());
    ASSERT_NE(interpreter.getParser(), nullptr);  // the partial tree stays readable
    EXPECT_EQ(interpreter.getParser()->getModule()->getAttributes().size(), 1u);

    interpreter.setSource("");
    EXPECT_FALSE(interpreter.parse());
    EXPECT_EQ(interpreter.getParser(), nullptr);
}

TEST(Interpreter, ReadsTheFileInPlaceOfTheSource) {
    const std::string path = ::testing::TempDir() + "velmur-interpreter.def";
    std::ofstream(path, std::ios::binary) << "<A>\r\n<B>1</B>\r\n</A>\r\n";
    test::CoutCapture quiet;
    Interpreter interpreter;
    interpreter.setSource("ignored");
    interpreter.setFileName(path);
    EXPECT_TRUE(interpreter.parse());
    EXPECT_EQ(interpreter.getSource(), "<A>\n<B>1</B>\n</A>\n");
    std::remove(path.c_str());

    // A file that cannot be read leaves no text to parse, even though a source was set.
    interpreter.setSource("<A>1</A>");
    EXPECT_FALSE(interpreter.execute());
    EXPECT_EQ(interpreter.getSource(), "");
    EXPECT_EQ(quiet.lines().size(), 2u);  // the two tags of the file, nothing for the failure
}

}  // namespace
}  // namespace velmur
