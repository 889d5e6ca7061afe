/*
 * Creates an offscreen desktop GL context through EGL loaded at run time, plus a framebuffer
 * object that receives all drawing. create() first runs open(), which loads EGL, picks a display
 * that needs no window system, makes a configless context current and routes GL lookups through
 * EGL. It then runs makeFramebuffer(), which fetches the framebuffer entry points and attaches
 * RGBA8 colour and 24-bit depth renderbuffers of the requested size. A failure at any step leaves
 * one message in error, and the destructor of the partly built object undoes what was done.
 * readPixels() returns the framebuffer flipped so the top row comes first.
 */
#include "render/HeadlessContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstring>

#include "render/GLEntryPoints.h"
#include "render/GLHeaders.h"
#include "render/LoadedLibraries.h"

namespace velmur {

namespace {

// Framebuffer entry points, fetched in makeFramebuffer() after the EGL lookup has been installed.
PFNGLGENFRAMEBUFFERSPROC pglGenFramebuffers = nullptr;
PFNGLBINDFRAMEBUFFERPROC pglBindFramebuffer = nullptr;
PFNGLDELETEFRAMEBUFFERSPROC pglDeleteFramebuffers = nullptr;
PFNGLGENRENDERBUFFERSPROC pglGenRenderbuffers = nullptr;
PFNGLBINDRENDERBUFFERPROC pglBindRenderbuffer = nullptr;
PFNGLDELETERENDERBUFFERSPROC pglDeleteRenderbuffers = nullptr;
PFNGLRENDERBUFFERSTORAGEPROC pglRenderbufferStorage = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFERPROC pglFramebufferRenderbuffer = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC pglCheckFramebufferStatus = nullptr;

// EGL is opened when a headless context is asked for, not linked: programs that never draw
// without a display do not carry a second GL front end (and its thread-local state) at all.
struct EglFunctions {
    PFNEGLGETPROCADDRESSPROC getProcAddress = nullptr;
    PFNEGLQUERYSTRINGPROC queryString = nullptr;
    PFNEGLINITIALIZEPROC initialize = nullptr;
    PFNEGLBINDAPIPROC bindAPI = nullptr;
    PFNEGLCREATECONTEXTPROC createContext = nullptr;
    PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
    PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;
    PFNEGLTERMINATEPROC terminate = nullptr;
    PFNEGLGETERRORPROC getError = nullptr;
};
// One shared table; a non-null getProcAddress doubles as the flag that EGL is already loaded.
EglFunctions egl;

template <typename Function>
bool fetchEgl(void* library, Function& target, const char* name) {
    target = reinterpret_cast<Function>(dlsym(library, name));
    return target != nullptr;
}

bool loadEgl() {
    if (egl.getProcAddress != nullptr) return true;
    // RTLD_LOCAL keeps EGL's symbols out of the global lookup used when later libraries are
    // loaded.
    void* library = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return false;
    // Filled into a local table and copied into egl only when all nine symbols are found, so a
    // partial load never passes the check above on a later call.
    EglFunctions found;
    if (fetchEgl(library, found.getProcAddress, "eglGetProcAddress") &&
        fetchEgl(library, found.queryString, "eglQueryString") &&
        fetchEgl(library, found.initialize, "eglInitialize") &&
        fetchEgl(library, found.bindAPI, "eglBindAPI") &&
        fetchEgl(library, found.createContext, "eglCreateContext") &&
        fetchEgl(library, found.makeCurrent, "eglMakeCurrent") &&
        fetchEgl(library, found.destroyContext, "eglDestroyContext") &&
        fetchEgl(library, found.terminate, "eglTerminate") &&
        fetchEgl(library, found.getError, "eglGetError")) {
        egl = found;
        return true;
    }
    return false;
}

// Installed as the GL loader while a context lives; it requires loadEgl() to have succeeded.
GLEntryPoints::Proc eglLookUp(const char* name) {
    return reinterpret_cast<GLEntryPoints::Proc>(egl.getProcAddress(name));
}

// Matches whole words in a space-separated list. For "EGL_KHR_ab" in "EGL_KHR_abc EGL_KHR_ab", the
// first hit is followed by 'c' and rejected. The search then resumes one byte further on, and the
// second hit, preceded by a space and ending the string, matches. A null list lists nothing.
bool listed(const char* extensions, const char* name) {
    if (extensions == nullptr) return false;
    const size_t length = std::strlen(name);
    for (const char* at = std::strstr(extensions, name); at != nullptr;
         at = std::strstr(at + 1, name))
        if ((at == extensions || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
            return true;
    return false;
}

// The surfaceless platform needs nothing at all; a device of the device platform (a GPU or the
// software rasteriser) is the other way without a window system.
EGLDisplay headlessDisplay() {
    // Client extensions, queried without a display; they tell which platforms the platform-display
    // function accepts.
    const char* client = egl.queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        egl.getProcAddress("eglGetPlatformDisplayEXT"));
    // Without the platform-display function, neither way can be tried.
    if (getPlatformDisplay == nullptr) return EGL_NO_DISPLAY;
    if (listed(client, "EGL_MESA_platform_surfaceless")) {
        EGLDisplay display =
            getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        if (display != EGL_NO_DISPLAY && egl.initialize(display, nullptr, nullptr)) return display;
    }
    auto queryDevices =
        reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(egl.getProcAddress("eglQueryDevicesEXT"));
    if (listed(client, "EGL_EXT_platform_device") && queryDevices != nullptr) {
        // At most eight devices are listed; they are tried in order, and the first that
        // initialises is used.
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices(8, devices, &count))
            for (EGLint n = 0; n < count; ++n) {
                EGLDisplay display =
                    getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[n], nullptr);
                if (display != EGL_NO_DISPLAY && egl.initialize(display, nullptr, nullptr))
                    return display;
            }
    }
    return EGL_NO_DISPLAY;
}

}  // namespace

std::unique_ptr<HeadlessContext> HeadlessContext::create(int width, int height,
                                                         std::string& error) {
    // The size is set before open() because makeFramebuffer() reads it; the private constructor
    // makes create() the only way to get an instance.
    std::unique_ptr<HeadlessContext> made(new HeadlessContext());
    made->width = width;
    made->height = height;
    // Returning null destroys made, and its destructor releases whatever open() or
    // makeFramebuffer() had acquired.
    if (!made->open(error) || !made->makeFramebuffer(error)) return nullptr;
    return made;
}

bool HeadlessContext::open(std::string& error) {
    if (!loadEgl()) {
        error = "no offscreen GL: libEGL.so.1 cannot be opened";
        return false;
    }
    // The display returned here is already initialised, so any later failure ends in eglTerminate
    // through the destructor.
    display = headlessDisplay();
    if (display == EGL_NO_DISPLAY) {
        error = "no offscreen GL: EGL offers neither a surfaceless platform nor a device";
        return false;
    }
    // The driver is loaded now; it stays past eglTerminate, so that the leak check can name it.
    (void)LoadedLibraries::keepUntilExit();
    // These are the display's extensions this time, unlike the client list searched in
    // headlessDisplay().
    const char* extensions = egl.queryString(display, EGL_EXTENSIONS);
    // Both are needed because the context is created without a config and made current with no
    // surface, so it draws only into the framebuffer object made below.
    if (!listed(extensions, "EGL_KHR_surfaceless_context") ||
        !listed(extensions, "EGL_KHR_no_config_context") || !egl.bindAPI(EGL_OPENGL_API)) {
        error = "no offscreen GL: EGL cannot make a desktop GL context without a surface";
        return false;
    }
    // No version asked, as the editor's window asks none: the driver's fullest context.
    context = egl.createContext(display, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT ||
        !egl.makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        // The EGL error code is printed as at least four zero-padded hexadecimal digits.
        error = "no offscreen GL: EGL refused a context (error 0x" +
                [](EGLint code) {
                    char text[16];
                    std::snprintf(text, sizeof text, "%04x", unsigned(code));
                    return std::string(text);
                }(egl.getError()) +
                ")";
        return false;
    }
    // From here on every fetchGLProc resolves through EGL, so other classes' init() calls must
    // come after this to get this context's functions.
    GLEntryPoints::setLoader(eglLookUp);
    return true;
}

bool HeadlessContext::makeFramebuffer(std::string& error) {
    const bool found = fetchGLProc(pglGenFramebuffers, "glGenFramebuffers") &&
                       fetchGLProc(pglBindFramebuffer, "glBindFramebuffer") &&
                       fetchGLProc(pglDeleteFramebuffers, "glDeleteFramebuffers") &&
                       fetchGLProc(pglGenRenderbuffers, "glGenRenderbuffers") &&
                       fetchGLProc(pglBindRenderbuffer, "glBindRenderbuffer") &&
                       fetchGLProc(pglDeleteRenderbuffers, "glDeleteRenderbuffers") &&
                       fetchGLProc(pglRenderbufferStorage, "glRenderbufferStorage") &&
                       fetchGLProc(pglFramebufferRenderbuffer, "glFramebufferRenderbuffer") &&
                       fetchGLProc(pglCheckFramebufferStatus, "glCheckFramebufferStatus");
    if (!found) {
        error = "no offscreen GL: the context has no framebuffer objects";
        return false;
    }
    // Bound and left bound, so every later draw and readPixels() use it; a surfaceless context has
    // no default framebuffer.
    pglGenFramebuffers(1, &framebuffer);
    pglBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    pglGenRenderbuffers(1, &colourBuffer);
    pglBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    pglRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    pglFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    pglGenRenderbuffers(1, &depthBuffer);
    pglBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    pglRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    pglFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    pglBindRenderbuffer(GL_RENDERBUFFER, 0);
    // An incomplete framebuffer is reported together with the size that was asked for.
    if (pglCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        error = "no offscreen GL: a framebuffer of " + std::to_string(width) + " x " +
                std::to_string(height) + " cannot be made";
        return false;
    }
    // Draws cover the whole framebuffer from the start.
    glViewport(0, 0, width, height);
    return true;
}

HeadlessContext::~HeadlessContext() {
    // A null context means open() stopped earlier; the display may still need terminating below.
    if (context != nullptr) {
        if (framebuffer != 0) {
            pglBindFramebuffer(GL_FRAMEBUFFER, 0);
            pglDeleteFramebuffers(1, &framebuffer);
            pglDeleteRenderbuffers(1, &colourBuffer);
            pglDeleteRenderbuffers(1, &depthBuffer);
        }
        // The context is released from being current before it is destroyed, and the window's GL
        // lookup is then restored.
        egl.makeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        egl.destroyContext(display, context);
        GLEntryPoints::setLoader(nullptr);
    }
    if (display != nullptr) egl.terminate(display);
}

std::vector<unsigned char> HeadlessContext::readPixels() const {
    // Four bytes per pixel, so 640 × 480 needs 1 228 800 bytes.
    std::vector<unsigned char> bottomUp(size_t(width) * size_t(height) * 4);
    // All queued drawing completes before the read.
    glFinish();
    // Rows are packed with no padding, matching the width × 4 stride that the flip copies.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::vector<unsigned char> topDown(bottomUp.size());
    const size_t row = size_t(width) * 4;
    // GL returns the bottom row first, so row y of the result is row height − 1 − y of the read;
    // with height 3, row 0 comes from row 2.
    for (int y = 0; y < height; ++y)
        std::memcpy(&topDown[size_t(y) * row], &bottomUp[size_t(height - 1 - y) * row], row);
    return topDown;
}

std::string HeadlessContext::renderer() const {
    const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    // A null name gives an empty string instead of constructing a string from null.
    return name != nullptr ? name : "";
}

}  // namespace velmur
