#pragma once

namespace velmur {

using SwapIntervalProc = void (*)(int);

// The swap-interval control of the windowing system; set by BaseGL::init().
extern SwapIntervalProc wglSwapIntervalEXT;

// Swap-interval (vertical synchronisation) control of the current GL context.
class BaseGL {
public:
    // Finds the windowing system's swap-interval control; false when it has none.
    [[nodiscard]] static bool init();
    // Interval 1 (wait for the vertical retrace) when on, 0 otherwise. Needs init().
    static void setVSync(bool on);
};

}  // namespace velmur
