// The bar stays silent off a terminal and for short work, and redraws at most ten times a second.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/ProgressBar.h"

namespace velmur::test {
namespace {

// Sentinel fractions that tell progress to finish or abandon rather than update; they are compared
// exactly.
const double done = -1000.0;
const double failed = -2000.0;

struct Step {
    double time;
    double fraction;  // done: finish; failed: abandon
};

std::string progress(bool terminal, const std::vector<Step>& steps) {
    std::ostringstream out;
    // A fake clock starting at 100: each step's time is seconds since the bar was built.
    double now = 100.0;
    {
        // The bar lives in its own block so its destructor runs before out.str(); that is how an
        // unfinished drawn bar still ends its line.
        ProgressBar bar("importing", out, terminal, [&now] { return now; });
        for (const Step& step : steps) {
            now = 100.0 + step.time;
            if (step.fraction == done)
                bar.finish();
            else if (step.fraction == failed)
                bar.abandon();
            else
                bar.update(step.fraction);
        }
    }
    return out.str();
}

// Builds one expected redraw: carriage return, label, percent padded to three places, elapsed
// seconds and a 30-cell bar. Cells round down: 42% of 30 is 12.6, drawn as 12 filled and 18 empty.
std::string line(int percent, const char* seconds, int filled) {
    return "\rimporting " +
           std::string(percent < 10    ? "  "
                       : percent < 100 ? " "
                                       : "") +
           std::to_string(percent) + "% " + seconds + " s [" + std::string(filled, '#') +
           std::string(30 - filled, '-') + "]";
}

TEST(ProgressBar, DrawsOnlyOnATerminalAfterASecondAtMostTenTimesASecond) {
    struct Case {
        const char* name;
        bool terminal;
        std::vector<Step> steps;
        std::string expected;
    };
    // In the third case, 1.55 is only 0.05 s after the draw at 1.5 and is skipped, while 1.7 and
    // the finish are drawn.
    const Case cases[] = {
        {"not a terminal: nothing, however long",
         false,
         {{0.5, 0.1}, {1.5, 0.2}, {30.0, 0.9}, {31.0, done}},
         ""},
        {"work done within a second: nothing", true, {{0.2, 0.3}, {0.9, 0.8}, {1.0, done}}, ""},
        {"after a second, then one tenth of a second apart",
         true,
         {{0.5, 0.1}, {1.5, 0.42}, {1.55, 0.5}, {1.7, 0.75}, {2.0, done}},
         line(42, "  1.5", 12) + line(75, "  1.7", 22) + line(100, "  2.0", 30) + "\n"},
        {"fractions outside 0 to 1 are clamped",
         true,
         {{2.0, -0.5}, {3.0, 7.0}, {4.0, std::nan("")}, {4.1, done}},
         line(0, "  2.0", 0) + line(100, "  3.0", 30) + line(0, "  4.0", 0) +
             line(100, "  4.1", 30) + "\n"},
        {"a drawn bar left unfinished still ends its line",
         true,
         {{1.2, 0.25}},
         line(25, "  1.2", 7) + "\n"},
        {"long work that told nothing ends with its full bar",
         true,
         {{3.5, done}},
         line(100, "  3.5", 30) + "\n"},
        {"a failure ends the line where the bar stood",
         true,
         {{1.5, 0.4}, {2.0, failed}, {3.0, 0.9}},
         line(40, "  1.5", 12) + "\n"},
        {"a failure before anything was drawn: nothing", true, {{3.0, failed}}, ""},
        {"nothing drawn after finish",
         true,
         {{1.2, 0.5}, {1.3, done}, {5.0, 0.7}},
         line(50, "  1.2", 15) + line(100, "  1.3", 30) + "\n"},
    };
    // Each case builds its own bar and stream, so no state carries over; the name marks which case
    // failed.
    for (const Case& c : cases) EXPECT_EQ(progress(c.terminal, c.steps), c.expected) << c.name;
}

}  // namespace
}  // namespace velmur::test
