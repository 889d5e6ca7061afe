#pragma once

#include <string>

#include "render/BaseGL.h"

namespace velmur {

// The one platform-dependent piece of the renderer: swap-interval control through the GLX
// swap-control extensions of the current context's X screen. Its GLX functions are fetched by
// name like every other entry point, so no X11 header or library is needed at build time.
class SwapControl {
public:
    enum class Method { None, Ext, Mesa };

    // GLX_EXT_swap_control is used only when the screen offers it: on a server without it the
    // request ends the program with an X error. GLX_MESA_swap_control is answered by the client
    // library alone (a return code, never an X error), so the client's offer is enough.
    // GLX_SGI_swap_control cannot set interval 0 and is not used.
    static Method choose(const std::string& screenExtensions, const std::string& clientExtensions);

    // True when the space-separated list holds the name as a whole word.
    static bool listed(const std::string& extensions, const std::string& name);

    // The swap-interval function of the current GLX context, or null when there is none.
    static SwapIntervalProc fetch();

    // The method that fetch() chose last.
    static Method current();
};

}  // namespace velmur
