/*
 * Draws a one-line bar that redraws itself in place after a carriage return, timed by a supplied
 * clock and gated by a terminal flag. update draws only on a terminal, only after the delay and no
 * more often than the interval. finish and abandon each end the line once, and the destructor ends
 * it when neither has.
 */
#include "core/ProgressBar.h"

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <iostream>

namespace velmur {

namespace {

double steadySeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ProgressBar::ProgressBar(std::string label)
    : ProgressBar(std::move(label), std::cerr, isatty(STDERR_FILENO) == 1, &steadySeconds) {}

ProgressBar::ProgressBar(std::string label, std::ostream& out, bool terminal, Clock clock)
    : label(std::move(label)),
      out(out),
      terminal(terminal),
      clock(std::move(clock)),
      start(this->clock()) {}

ProgressBar::~ProgressBar() {
    // Leaves the cursor on a fresh line after an unfinished bar.
    if (drawn && !finished) out << std::endl;
}

void ProgressBar::update(double fraction) {
    if (!terminal || finished) return;
    const double now = clock();
    // Nothing appears during the first second: a call 0.9 s after construction draws nothing.
    if (now - start <= delay) return;
    if (drawn && now - lastDraw < interval) return;
    draw(fraction, now);
}

void ProgressBar::finish() {
    if (finished) return;
    finished = true;
    // Work that took long without telling its progress still ends with its bar.
    if (!drawn && (!terminal || clock() - start <= delay)) return;
    draw(1.0, clock());
    out << std::endl;
}

void ProgressBar::abandon() {
    if (finished) return;
    finished = true;
    if (drawn) out << std::endl;
}

void ProgressBar::draw(double fraction, double now) {
    if (!(fraction >= 0.0)) fraction = 0.0;  // also NaN
    if (fraction > 1.0) fraction = 1.0;
    // Both numbers are floored: 0.99 fills 29 of 30 characters and shows 99%.
    const int filled = static_cast<int>(std::floor(fraction * width));
    char numbers[48];
    std::snprintf(numbers, sizeof numbers, " %3d%% %5.1f s ",
                  static_cast<int>(std::floor(fraction * 100.0)), now - start);
    out << '\r' << label << numbers << '[' << std::string(static_cast<size_t>(filled), '#')
        << std::string(static_cast<size_t>(width - filled), '-') << ']' << std::flush;
    drawn = true;
    lastDraw = now;
}

}  // namespace velmur
