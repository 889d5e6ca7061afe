/*
 * Finds a swap-interval function for the current GLX context at run time. fetch looks up the GLX
 * query entry points by name and reads the screen and client extension lists of the current
 * display. It lets choose pick EXT or MESA, then fetches that extension's setter and returns a
 * file-local wrapper around it. The wrappers call the file-scope pointers that fetch fills, so
 * they may only be called after a fetch that returned them; chosen keeps that result for
 * current().
 */
#include "render/SwapControl.h"

#include "render/GLHeaders.h"

namespace velmur {

namespace {

// GLX types seen only through pointers and integers here.
using GetCurrentDisplayProc = void* (*)();
using GetCurrentContextProc = void* (*)();
using GetCurrentDrawableProc = unsigned long (*)();
using QueryContextProc = int (*)(void*, void*, int, int*);
using QueryExtensionsStringProc = const char* (*)(void*, int);
using GetClientStringProc = const char* (*)(void*, int);
using SwapIntervalExtProc = void (*)(void*, unsigned long, int);
using SwapIntervalMesaProc = int (*)(unsigned int);

constexpr int kGlxExtensions = 3;   // GLX_EXTENSIONS
constexpr int kGlxScreen = 0x800C;  // GLX_SCREEN

GetCurrentDisplayProc pglXGetCurrentDisplay = nullptr;
GetCurrentDrawableProc pglXGetCurrentDrawable = nullptr;
SwapIntervalExtProc pglXSwapIntervalEXT = nullptr;
SwapIntervalMesaProc pglXSwapIntervalMESA = nullptr;
SwapControl::Method chosen = SwapControl::Method::None;

// Every GLX entry point comes through glfwGetProcAddress, so a null result means the name could
// not be resolved.
template <typename Proc>
Proc fetchProc(const char* name) {
    return reinterpret_cast<Proc>(glfwGetProcAddress(name));
}

// The current display and drawable are read again on each call, so the interval goes to whichever
// drawable is current at that moment. When there is no display or no drawable, nothing is sent.
void swapIntervalExt(int interval) {
    void* display = pglXGetCurrentDisplay();
    unsigned long drawable = pglXGetCurrentDrawable();
    if (display != nullptr && drawable != 0) pglXSwapIntervalEXT(display, drawable, interval);
}

void swapIntervalMesa(int interval) {
    // A driver that cannot honour intervals answers with an error code; nothing to do then.
    (void)pglXSwapIntervalMESA(static_cast<unsigned int>(interval));
}

}  // namespace

// Each token runs from start to the next single space and is compared whole, so
// GLX_EXT_swap_control does not match GLX_EXT_swap_control_tear. An empty token left by doubled
// spaces can only match an empty name.
bool SwapControl::listed(const std::string& extensions, const std::string& name) {
    size_t start = 0;
    while (start < extensions.size()) {
        size_t end = extensions.find(' ', start);
        if (end == std::string::npos) end = extensions.size();
        if (extensions.compare(start, end - start, name) == 0) return true;
        start = end + 1;
    }
    return false;
}

SwapControl::Method SwapControl::choose(const std::string& screenExtensions,
                                        const std::string& clientExtensions) {
    if (listed(screenExtensions, "GLX_EXT_swap_control")) return Method::Ext;
    if (listed(screenExtensions, "GLX_MESA_swap_control") ||
        listed(clientExtensions, "GLX_MESA_swap_control"))
        return Method::Mesa;
    return Method::None;
}

SwapIntervalProc SwapControl::fetch() {
    // Cleared first, so a fetch that fails leaves current() at None rather than at an earlier
    // choice.
    chosen = Method::None;
    pglXGetCurrentDisplay = fetchProc<GetCurrentDisplayProc>("glXGetCurrentDisplay");
    pglXGetCurrentDrawable = fetchProc<GetCurrentDrawableProc>("glXGetCurrentDrawable");
    auto getCurrentContext = fetchProc<GetCurrentContextProc>("glXGetCurrentContext");
    auto queryContext = fetchProc<QueryContextProc>("glXQueryContext");
    auto queryExtensions = fetchProc<QueryExtensionsStringProc>("glXQueryExtensionsString");
    auto clientString = fetchProc<GetClientStringProc>("glXGetClientString");
    if (!pglXGetCurrentDisplay || !pglXGetCurrentDrawable || !getCurrentContext || !queryContext ||
        !queryExtensions || !clientString)
        return nullptr;

    // Without a current GLX context (no context, or one made through EGL) there is no control.
    void* display = pglXGetCurrentDisplay();
    void* context = getCurrentContext();
    if (display == nullptr || context == nullptr) return nullptr;
    // Starts at 0 so the screen has a defined value even if the query does not write it.
    int screen = 0;
    queryContext(display, context, kGlxScreen, &screen);
    const char* screenList = queryExtensions(display, screen);
    const char* clientList = clientString(display, kGlxExtensions);

    // A null list is passed as an empty string, and choose answers None for that.
    switch (choose(screenList ? screenList : "", clientList ? clientList : "")) {
        case Method::Ext:
            pglXSwapIntervalEXT = fetchProc<SwapIntervalExtProc>("glXSwapIntervalEXT");
            if (pglXSwapIntervalEXT == nullptr) return nullptr;
            chosen = Method::Ext;
            return swapIntervalExt;
        case Method::Mesa:
            pglXSwapIntervalMESA = fetchProc<SwapIntervalMesaProc>("glXSwapIntervalMESA");
            if (pglXSwapIntervalMESA == nullptr) return nullptr;
            chosen = Method::Mesa;
            return swapIntervalMesa;
        case Method::None:
            break;
    }
    return nullptr;
}

SwapControl::Method SwapControl::current() { return chosen; }

}  // namespace velmur
