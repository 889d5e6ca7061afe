/*
 * Looks up the windowing system's swap-interval function once and forwards vertical-sync requests
 * to it only when it was found.
 */
#include "render/BaseGL.h"

#include "render/SwapControl.h"

namespace velmur {

SwapIntervalProc wglSwapIntervalEXT = nullptr;

bool BaseGL::init() {
    wglSwapIntervalEXT = SwapControl::fetch();
    return wglSwapIntervalEXT != nullptr;
}

void BaseGL::setVSync(bool on) {
    if (wglSwapIntervalEXT != nullptr) wglSwapIntervalEXT(on ? 1 : 0);
}

}  // namespace velmur
