/*
 * Checks how one parsed tree is laid over another. Elements of the base are replaced by name and
 * by their position among elements of that name, and elements the base lacks are appended. Each
 * table case parses two sources into detached modules, overlays the second onto the first, and
 * compares the base as one line of tags. It also checks that the overlaid tree is left with no
 * children.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "parser/Module.h"
#include "parser/Parser.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

// The parse runs quietly and detachModule hands the tree to the caller, so it outlives the local
// parser. The EXPECT only records a failed parse, and the caller's ASSERT catches a null result.
std::unique_ptr<Module> parsed(const std::string& source) {
    test::CoutCapture quiet;
    Parser parser;
    EXPECT_TRUE(parser.parse(source)) << source;
    return std::unique_ptr<Module>(parser.detachModule());
}

// The tree as tags on one line: <A>x</A><B><C>y</C></B>.
std::string tags(const BaseParserElement& element) {
    // The element passed in contributes only its children, so the module's own name never appears.
    // Each child writes its value and then recurses, so a leaf gives <A>1</A> and a parent gives
    // <V><W>1</W></V>.
    std::string text;
    for (const BaseParserElement* child : element.getAttributes())
        text += "<" + child->name + ">" + child->value + tags(*child) + "</" + child->name + ">";
    return text;
}

TEST(Overlay, ReplacesTagsOneByOneAndAddsTheNewOnes) {
    struct Case {
        const char* name;
        const char* base;
        const char* over;
        const char* expected;
    } cases[] = {
        {"a leaf replaces a leaf", "<A>1</A><B>2</B>", "<B>3</B>", "<A>1</A><B>3</B>"},
        {"children are laid over children", "<V><W>1</W><H>2</H></V>", "<V><H>5</H><S>6</S></V>",
         "<V><W>1</W><H>5</H><S>6</S></V>"},
        {"a new tag is appended", "<A>1</A>", "<C>3</C>", "<A>1</A><C>3</C>"},
        {"the n-th of a name replaces the n-th", "<S>a</S><S>b</S><S>c</S>", "<S>x</S><S>y</S>",
         "<S>x</S><S>y</S><S>c</S>"},
        {"a leaf replaces children", "<V><W>1</W></V>", "<V>none</V>", "<V>none</V>"},
        {"children replace a leaf", "<V>none</V>", "<V><W>1</W></V>", "<V><W>1</W></V>"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Module> base = parsed(c.base);
        std::unique_ptr<Module> over = parsed(c.over);
        ASSERT_TRUE(base && over) << "case " << c.name;
        base->overlay(*over);
        EXPECT_EQ(tags(*base), c.expected) << "case " << c.name;
        // The overlay moves elements out of the overlaid tree rather than leaving copies, so it
        // ends empty.
        EXPECT_TRUE(over->getAttributes().empty()) << "case " << c.name;
    }
}

}  // namespace
}  // namespace velmur
