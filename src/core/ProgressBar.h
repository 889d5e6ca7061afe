#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace velmur {

// A progress bar for long work, drawn on one line of standard error:
//
//     importing  42%   3.1 s [############----------------]
//
// Only on a terminal, and only once the work has taken more than a second: short work, and
// output to a file or a pipe, get nothing at all. Redrawn at most ten times a second.
class ProgressBar {
public:
    // Seconds from any fixed origin.
    using Clock = std::function<double()>;

    // On standard error when it is a terminal, timed by the steady clock.
    explicit ProgressBar(std::string label);
    // On out, which is a terminal or not; timed by clock.
    ProgressBar(std::string label, std::ostream& out, bool terminal, Clock clock);
    // Ends the line when finish has not.
    ~ProgressBar();
    ProgressBar(const ProgressBar&) = delete;
    ProgressBar& operator=(const ProgressBar&) = delete;

    // The share of the work done, from 0 to 1 (clamped).
    void update(double fraction);
    // The work is done: on a terminal, after more than the delay, the bar is drawn full and its
    // line ended.
    void finish();
    // The work failed: a bar that was drawn keeps its last state and its line is ended, so that
    // the message that follows starts a line of its own.
    void abandon();

    // Seconds before the first drawing, and between two.
    static constexpr double delay = 1.0;
    static constexpr double interval = 0.1;
    // Characters of the bar between its brackets.
    static constexpr int width = 30;

private:
    void draw(double fraction, double now);

    std::string label;
    std::ostream& out;
    bool terminal;
    Clock clock;
    double start;
    double lastDraw = 0.0;
    bool drawn = false;
    bool finished = false;
};

}  // namespace velmur
