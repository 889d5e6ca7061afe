/*
 * Checks SwapControl::choose, which picks a swap-interval method from the screen's and the
 * client's GLX extension strings. It also checks SwapControl::listed, which looks for a whole name
 * in a space-separated list. The cases want EXT when the screen offers it and MESA otherwise. They
 * want none for SGI alone, for EXT offered only by the client, or for names that merely begin with
 * a wanted one.
 */
#include <gtest/gtest.h>

#include "render/SwapControl.h"

namespace velmur::test {
namespace {

TEST(SwapControl, ChoosesAControlThatCanSetBothIntervals) {
    using Method = SwapControl::Method;
    struct Case {
        const char* name;
        const char* screen;
        const char* client;
        Method expected;
    } cases[] = {
        {"screen offers EXT", "GLX_ARB_x GLX_EXT_swap_control", "", Method::Ext},
        {"EXT preferred to MESA", "GLX_MESA_swap_control GLX_EXT_swap_control", "", Method::Ext},
        {"screen offers MESA", "GLX_MESA_swap_control", "", Method::Mesa},
        // A server without EXT answers its request with a fatal X error.
        {"EXT only from the client", "GLX_ARB_x", "GLX_EXT_swap_control GLX_MESA_swap_control",
         Method::Mesa},
        {"client EXT alone", "", "GLX_EXT_swap_control", Method::None},
        // SGI cannot set interval 0.
        {"SGI only", "GLX_SGI_swap_control", "GLX_SGI_swap_control", Method::None},
        {"longer names do not count", "GLX_EXT_swap_control_tear GLX_MESA_swap_controlled", "",
         Method::None},
        {"nothing", "", "", Method::None},
    };
    // Each case's name goes into the failure message.
    for (const Case& c : cases)
        EXPECT_EQ(SwapControl::choose(c.screen, c.client), c.expected) << "case " << c.name;
}

TEST(SwapControl, ListedMatchesWholeNamesOnly) {
    struct Case {
        const char* list;
        bool expected;
    } cases[] = {{"A B C", true}, {"B", true},    {"xB B", true}, {"AB BC", false},
                 {"", false},     {"A  B", true}, {"B ", true}};
    // Repeated and trailing spaces still match, and a later exact token counts, as in "xB B"; a
    // name inside a longer word does not.
    for (const Case& c : cases)
        EXPECT_EQ(SwapControl::listed(c.list, "B"), c.expected) << "case [" << c.list << "]";
}

}  // namespace
}  // namespace velmur::test
