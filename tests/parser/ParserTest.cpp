/*
 * Tests the tag parser with a table of sources. Each case checks the success flag, the tree left
 * in the module (even after a failure) and the error lines printed. Captured output is split into
 * per-tag information lines and everything else, so each case expects at most one error line.
 * Further tests cover the nesting limit, the dump format, and handing the tree over with
 * detachModule as opposed to dropping it with releaseModule.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/Module.h"
#include "parser/Parser.h"
#include "parser/Token.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

// The tree as text: name=value for leaves, name(children...) otherwise.
std::string shape(const BaseParserElement& element) {
    // A parent's own value is not shown, which is why text standing after its last child leaves no
    // trace in the shape.
    std::string text = element.name;
    if (element.getAttributes().empty()) return text + "=" + element.value;
    text += "(";
    for (const BaseParserElement* child : element.getAttributes()) {
        // A comma goes only before the second and later children, found by checking whether the
        // last character is still the opening bracket.
        if (text.back() != '(') text += ",";
        text += shape(*child);
    }
    return text + ")";
}

struct ParseCase {
    const char* name;
    std::string source;
    bool parses;
    std::string tree;   // shape of the module after parsing, also when parsing failed
    std::string error;  // the one error line expected, empty when none
};

// Failing cases keep whatever was read before the error. A stray character before or between
// elements adds an empty ERRORTAG element, while input that simply ends early fails with no error
// line. The number after at: is the zero-based offset of the stray character, for example 8 in
// <A>1</A>x<B>2</B>.
const ParseCase parseCases[] = {
    {"leaf", "<A>1</A>", true, "__module(A=1)", ""},
    {"value kept raw", "<A> 1\n\t2 </A>", true, "__module(A= 1\n\t2 )", ""},
    {"empty value", "<A></A>", true, "__module(A=)", ""},
    {"blank in the name", "<A b>x</A b>", true, "__module(A b=x)", ""},
    {"children", "<A><B>x</B><B>y</B></A>", true, "__module(A(B=x,B=y))", ""},
    {"white space around and between",
     "\n <View>\n\t<Width>1280</Width>\n</View>\n<P><V></V></P>\n", true,
     "__module(View(Width=1280),P(V=))", ""},
    {"text after the last child is skipped", "<A><B>x</B> ignored </A>", true, "__module(A(B=x))",
     ""},
    {"deep", "<A><B><C><D>4</D></C></B></A>", true, "__module(A(B(C(D=4))))", ""},
    {"wrong end name", "<A>1</a>", false, "__module(A=1)", "[ERROR] end name is wrong: a"},
    {"end name with a blank", "<A>1</A >", false, "__module(A=1)", "[ERROR] end name is wrong: A "},
    {"wrong end name of a parent", "<A><B>1</B></C>", false, "__module(A(B=1))",
     "[ERROR] end name is wrong: C"},
    {"stray before", "x<A>1</A>", false, "__module(ERRORTAG=)",
     "[ERROR] Token char not expected in starting definition: x at: 0 for string source: "
     "x<A>1</A>"},
    {"stray between elements", "<A>1</A>x<B>2</B>", false, "__module(A=1,ERRORTAG=)",
     "[ERROR] Token char not expected in starting definition: x at: 8 for string source: "
     "<A>1</A>x<B>2</B>"},
    {"stray between children", "<A><B>1</B>y<C>2</C></A>", false, "__module(A(B=1,ERRORTAG=))",
     "[ERROR] Token char not expected in starting definition: y at: 11 for string source: "
     "<A><B>1</B>y<C>2</C></A>"},
    {"stray after", "<A>1</A>x", false, "__module(A=1)",
     "[ERROR] Token char not expected in ending : x"},
    {"stray after the last of two", "<A>1</A> <B>2</B> \n x ", false, "__module(A=1,B=2)",
     "[ERROR] Token char not expected in ending : x"},
    {"carriage return is no white space", "<A>1</A>\r\n", false, "__module(A=1)",
     "[ERROR] Token char not expected in ending : \r"},
    {"empty document", "", false, "__module(ERRORTAG=)", ""},
    {"blank document", " \t\n ", false, "__module(ERRORTAG=)", ""},
    {"unclosed opening tag", "<A", false, "__module(ERRORTAG=)", ""},
    {"nothing after the opening tag", "<A>", false, "__module(A=)", ""},
    {"a lone < at the end", "<A>1<", false, "__module(A=)", ""},
    {"closing tag without >", "<A>1</A", false, "__module(A=1)", ""},
    {"missing end of parent", "<A><B>x</B>", false, "__module(A(B=x))", ""},
    {"failed child is kept", "<A>1</A><B><C>x</D></B>", false, "__module(A=1,B(C=x))",
     "[ERROR] end name is wrong: D"},
};

TEST(Parser, ParsesDocumentsAndReportsErrors) {
    for (const ParseCase& c : parseCases) {
        test::CoutCapture cap;
        Parser parser;
        EXPECT_EQ(parser.parse(c.source), c.parses) << "case " << c.name;
        ASSERT_NE(parser.getModule(), nullptr) << "case " << c.name;
        EXPECT_EQ(shape(*parser.getModule()), c.tree) << "case " << c.name;

        std::vector<std::string> errors;
        for (const std::string& line : cap.lines())
            if (line.rfind("[Information] tag being parsed: ", 0) != 0) errors.push_back(line);
        const std::vector<std::string> expected =
            c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error};
        EXPECT_EQ(errors, expected) << "case " << c.name;
    }
}

TEST(Parser, BoundsTheNestingDepth) {
    // nested(2) gives <a><a>x</a></a>.
    const auto nested = [](int levels) {
        std::string source;
        for (int i = 0; i < levels; ++i) source += "<a>";
        source += "x";
        for (int i = 0; i < levels; ++i) source += "</a>";
        return source;
    };
    test::CoutCapture cap;
    Parser parser;
    EXPECT_TRUE(parser.parse(nested(Token::maxDepth)));
    // releaseModule drops the first tree before the same parser is reused.
    parser.releaseModule();
    cap.clear();

    const std::string tooDeep = nested(Token::maxDepth + 1);
    EXPECT_FALSE(parser.parse(tooDeep));
    // Each opening tag is three characters, so the tag that passes the limit starts at offset 3 *
    // maxDepth.
    EXPECT_EQ(cap.lines().back(), "[ERROR] Token nesting deeper than 1000 levels at: " +
                                      std::to_string(3 * Token::maxDepth));
    // The tree keeps the levels that were read.
    int depth = 0;
    // The walk follows the first child down from the module; the module level itself is not
    // counted, so the count equals the number of <a> levels kept.
    for (const BaseParserElement* element = parser.getModule(); !element->getAttributes().empty();
         element = element->getAttributes().front())
        ++depth;
    EXPECT_EQ(depth, Token::maxDepth);
}

TEST(Parser, ReportsEveryTagItParses) {
    test::CoutCapture cap;
    Parser parser;
    ASSERT_TRUE(parser.parse("<A><B>x</B></A><C>y</C>"));
    EXPECT_EQ(cap.lines(), (std::vector<std::string>{"[Information] tag being parsed: A",
                                                     "[Information] tag being parsed: B",
                                                     "[Information] tag being parsed: C"}));
}

TEST(Parser, DumpWritesTheTreeAsTags) {
    Parser parser;
    test::CoutCapture cap;
    // With no tree yet, dump is only expected to return; whatever it prints is cleared before the
    // real dump.
    parser.dump();  // nothing to dump yet
    ASSERT_TRUE(parser.parse("<A><B>x</B><C></C></A>"));
    cap.clear();
    parser.dump();
    // Each opening tag is followed by its value and a line feed, each closing tag by a line feed,
    // and the module's own name wraps the whole.
    EXPECT_EQ(cap.str(), "<__module>\n<A>\n<B>x\n</B>\n<C>\n</C>\n</A>\n</__module>\n");
}

TEST(Parser, DetachHandsOverTheTreeAndTheNextParseStartsAnew) {
    test::CoutCapture cap;
    Parser parser;
    ASSERT_TRUE(parser.parse("<A>1</A>"));
    Module* module = parser.detachModule();
    ASSERT_NE(module, nullptr);
    // Detaching leaves the parser with no module, and the caller deletes the returned one.
    EXPECT_EQ(parser.getModule(), nullptr);
    EXPECT_STREQ(module->getInstanceClassName(), "Module");
    EXPECT_EQ(shape(*module), "__module(A=1)");

    // The next parse builds a new module and leaves the detached one as it was.
    ASSERT_TRUE(parser.parse("<B>2</B>"));
    EXPECT_EQ(shape(*parser.getModule()), "__module(B=2)");
    EXPECT_EQ(shape(*module), "__module(A=1)");
    delete module;

    // releaseModule deletes the parser's own tree, after which getModule is null.
    parser.releaseModule();
    EXPECT_EQ(parser.getModule(), nullptr);
}

}  // namespace
}  // namespace velmur
