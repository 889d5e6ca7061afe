/*
 * Tests the query side of the parsed tree. Each element has a cursor over its children; named and
 * unnamed searches start at the cursor and move it, and typed getters read a child's raw value as
 * int, float, double, string or four-number vector. The fixture parses quietly and keeps the
 * detached module alive for the test. parseElement returns the first top-level element with both
 * its parent's cursor and its own started.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "math/Vector4D.h"
#include "parser/Module.h"
#include "parser/Parser.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

// Parses a document and keeps its tree; the parser's log lines are not the subject here.
class Query : public ::testing::Test {
protected:
    BaseParserElement& parse(const std::string& source) {
        test::CoutCapture quiet;
        Parser parser;
        EXPECT_TRUE(parser.parse(source)) << source;
        // reset deletes the previous tree, so a reference returned by an earlier parse in the same
        // test dangles after the next call; the table loops take a fresh root each time.
        module.reset(parser.detachModule());
        return *module;
    }
    // The first top-level element, with its cursor on its first child.
    BaseParserElement& parseElement(const std::string& source) {
        BaseParserElement& root = parse(source);
        // Cursors start at the end, so startAttributes is needed before any child can be found.
        root.startAttributes();
        BaseParserElement* element = root.getCurrentAttribute();
        EXPECT_NE(element, nullptr);
        element->startAttributes();
        return *element;
    }
    static std::string names(const BaseParserElement& element) {
        std::string text;
        for (const BaseParserElement* child : element.getAttributes()) text += child->name;
        return text;
    }

    std::unique_ptr<Module> module;
};

TEST_F(Query, CursorStartsAtTheEndUntilStarted) {
    BaseParserElement& root = parse("<A>1</A><B>2</B>");
    EXPECT_EQ(root.getCurrentAttribute(), nullptr);
    // Before startAttributes the cursor is at the end, so even a name that exists is not found.
    EXPECT_EQ(root.getNextAttribute("A"), nullptr);
    root.startAttributes();
    ASSERT_NE(root.getNextAttribute("A"), nullptr);
    // Finding A leaves the cursor on B, so a second search for A runs to the end and fails.
    EXPECT_EQ(root.getNextAttribute("A"), nullptr);
}

TEST_F(Query, NamedSearchMovesPastWhatItLookedAt) {
    BaseParserElement& a = parseElement("<A><B>x</B><C>1</C><B>y</B></A>");
    BaseParserElement* first = a.getNextAttribute("B");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, "x");
    EXPECT_EQ(a.getCurrentAttribute()->name, "C");  // the child after the match
    BaseParserElement* second = a.getNextAttribute("B");
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value, "y");
    // After the second B the cursor is past the last child, so the next named search finds
    // nothing.
    EXPECT_EQ(a.getNextAttribute("B"), nullptr);
    EXPECT_EQ(a.getCurrentAttribute(), nullptr);

    // A name that stands before the cursor is not found until the search starts again.
    a.startAttributes();
    ASSERT_NE(a.getNextAttribute("C"), nullptr);
    EXPECT_EQ(a.getNextAttribute("C"), nullptr);
    a.startAttributes();
    EXPECT_NE(a.getNextAttribute("C"), nullptr);
    // A failed search leaves the cursor at the end.
    EXPECT_EQ(a.getNextAttribute("missing"), nullptr);
    EXPECT_EQ(a.getCurrentAttribute(), nullptr);
}

TEST_F(Query, StepsThroughChildrenAndWrapsFromTheEnd) {
    BaseParserElement& a = parseElement("<A><B>1</B><C>2</C></A>");
    EXPECT_EQ(a.getCurrentAttribute()->name, "B");
    EXPECT_EQ(a.getNextAttribute()->name, "C");
    // From the last child an unnamed step returns null once; the step after that starts again at
    // the first child.
    EXPECT_EQ(a.getNextAttribute(), nullptr);
    EXPECT_EQ(a.getNextAttribute()->name, "B");
}

TEST_F(Query, NumbersAreReadFromTheStartOfTheRawValue) {
    struct Case {
        const char* name;
        const char* value;
        bool isInt;
        int asInt;
        bool isFloat;
        float asFloat;
    };
    // The int read stops at the first character that is not part of an integer, so 1.5 gives 1 and
    // -2.5e1 gives -2, while the float read takes the whole number. 99999999999 fails as an int
    // because it is out of range, yet reads as a float. The double read succeeds exactly where the
    // float read does.
    const Case cases[] = {
        {"plain", "42", true, 42, true, 42.0f},
        {"blanks around", " 1 ", true, 1, true, 1.0f},
        {"line ends before", "\n\t 7\n", true, 7, true, 7.0f},
        {"fraction", "1.5", true, 1, true, 1.5f},
        {"exponent", "-2.5e1", true, -2, true, -25.0f},
        {"trailing text ignored", "12abc", true, 12, true, 12.0f},
        {"not a number", "abc", false, 0, false, 0.0f},
        {"empty", "", false, 0, false, 0.0f},
        {"too large for an int", "99999999999", false, 0, true, 99999999999.0f},
    };
    for (const Case& c : cases) {
        BaseParserElement& root = parse(std::string("<V>") + c.value + "</V>");
        // The outputs start at -1, so a successful read is seen to have written them.
        int i = -1;
        float f = -1;
        double d = -1;
        // Each getter moves the cursor past V, so it is restarted before every read.
        root.startAttributes();
        EXPECT_EQ(root.getNextAttributeValueInt("V", i), c.isInt) << "case " << c.name;
        root.startAttributes();
        EXPECT_EQ(root.getNextAttributeValueFloat("V", f), c.isFloat) << "case " << c.name;
        root.startAttributes();
        EXPECT_EQ(root.getNextAttributeValueDouble("V", d), c.isFloat) << "case " << c.name;
        if (c.isInt) {
            EXPECT_EQ(i, c.asInt) << "case " << c.name;
        }
        if (c.isFloat) {
            EXPECT_FLOAT_EQ(f, c.asFloat) << "case " << c.name;
            EXPECT_FLOAT_EQ(static_cast<float>(d), c.asFloat) << "case " << c.name;
        }
    }
}

TEST_F(Query, MissingChildrenAndParentsHaveNoValue) {
    BaseParserElement& root = parseElement("<A><B><C>5</C></B><S> raw text </S></A>");
    int i = 3;
    std::string text = "unchanged";
    EXPECT_FALSE(root.getNextAttributeValueInt("B", i));  // an element with children
    // A failed string read leaves its target as it was.
    EXPECT_FALSE(root.getNextAttributeValueString("missing", text));
    EXPECT_EQ(text, "unchanged");
    root.startAttributes();
    EXPECT_TRUE(root.getNextAttributeValueString("S", text));
    // The string read returns the raw value, blanks included.
    EXPECT_EQ(text, " raw text ");

    root.startAttributes();
    std::string* value = root.getNextAttributeValue("S");
    ASSERT_NE(value, nullptr);
    *value = "changed";  // the query hands out the element's own value
    root.startAttributes();
    EXPECT_EQ(*root.getNextAttributeValue("S"), "changed");
    // The first call moved the cursor past S, so this search reaches the end.
    EXPECT_EQ(root.getNextAttributeValue("S"), nullptr);
}

TEST_F(Query, VectorsReadFourBlankSeparatedNumbers) {
    struct Case {
        const char* name;
        const char* value;
        bool reads;
        Vector4D expected;
    };
    const Vector4D untouched(9, 9, 9, 9);
    // Values are split on spaces only, and each token is then read as a number from its start. A
    // tab stays inside a token, so 1\t2 3 4 5 gives the tokens 1\t2, 3, 4 and 5, which read as 1,
    // 3, 4, 5. In the same way 1\n2 3 4 gives only three tokens and fails. A failed read leaves
    // the vector untouched.
    const Case cases[] = {
        {"four", "0.2 0.8 0.8 1.0", true, Vector4D(0.2f, 0.8f, 0.8f, 1.0f)},
        {"five, the last ignored", "1 2 3 4 5", true, Vector4D(1, 2, 3, 4)},
        {"three", "1 2 3", false, untouched},
        {"runs of blanks", "   1  2    3 4  ", true, Vector4D(1, 2, 3, 4)},
        {"line end ends the last token", "1 2 3 4\n", true, Vector4D(1, 2, 3, 4)},
        {"tab is no separator", "1\t2 3 4 5", true, Vector4D(1, 3, 4, 5)},
        {"line end is no separator", "1\n2 3 4", false, untouched},
        {"a word among them", "1 2 x 4", false, untouched},
        {"empty", "", false, untouched},
    };
    for (const Case& c : cases) {
        BaseParserElement& root = parse(std::string("<V>") + c.value + "</V>");
        Vector4D out = untouched;
        root.startAttributes();
        EXPECT_EQ(root.getNextAttributeValueVector4D("V", out), c.reads) << "case " << c.name;
        EXPECT_FLOAT_EQ(out.x, c.expected.x) << "case " << c.name;
        EXPECT_FLOAT_EQ(out.y, c.expected.y) << "case " << c.name;
        EXPECT_FLOAT_EQ(out.z, c.expected.z) << "case " << c.name;
        EXPECT_FLOAT_EQ(out.w, c.expected.w) << "case " << c.name;
    }
}

TEST_F(Query, VerboseVectorReadShowsItsTokens) {
    BaseParserElement& root = parse("<V>  1 2\t3  x </V>");
    root.verbose = true;
    root.startAttributes();
    Vector4D out;
    test::CoutCapture cap;
    EXPECT_FALSE(root.getNextAttributeValueVector4D("V", out));
    // Verbose mode prints each token in brackets as it is read; printing stops at x, where the
    // read fails.
    EXPECT_EQ(cap.str(), "[1][2\t3][x]\n");
}

TEST_F(Query, DeletingAChildLeavesTheCursorOnTheNextOne) {
    BaseParserElement& a = parseElement("<A><B>1</B><C>2</C><B>3</B><D>4</D></A>");
    // deleteNextAttribute searches from the cursor like getNextAttribute, deletes the match and
    // leaves the cursor on the child that followed it.
    EXPECT_TRUE(a.deleteNextAttribute("B"));
    EXPECT_EQ(names(a), "CBD");
    EXPECT_EQ(a.getCurrentAttribute()->name, "C");
    // The search starts at C, skips it and deletes the second B, so the cursor moves on to D.
    EXPECT_TRUE(a.deleteNextAttribute("B"));
    EXPECT_EQ(a.getCurrentAttribute()->name, "D");
    EXPECT_TRUE(a.deleteNextAttribute("D"));  // the last child: the cursor reaches the end
    EXPECT_EQ(a.getCurrentAttribute(), nullptr);
    EXPECT_FALSE(a.deleteNextAttribute("C"));  // before the cursor
    EXPECT_EQ(names(a), "C");
    // From the end, an unnamed step wraps to the first child.
    EXPECT_EQ(a.getNextAttribute()->name, "C");

    // releaseAttributes removes every child, so the cursor finds nothing even after a restart.
    a.releaseAttributes();
    EXPECT_EQ(a.getCurrentAttribute(), nullptr);
    EXPECT_EQ(a.getNextAttribute(), nullptr);
    a.startAttributes();
    EXPECT_EQ(a.getNextAttribute("C"), nullptr);
}

}  // namespace
}  // namespace velmur
