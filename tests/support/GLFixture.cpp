/*
 * Keeps one GLFW window and its context in file-level state shared by every test in the process:
 * the first SetUp opens it and fetches the framebuffer entry points, later ones reuse both. Each
 * SetUp then runs the engine's GL initialisers, builds and binds its own colour and depth
 * framebuffer object and resets the clear state, so tests draw off screen. TearDown ends the
 * managers before deleting those buffers, and the read helpers read whatever framebuffer SetUp
 * left bound.
 */
#include "support/GLFixture.h"

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "render/GLBaseStructure.h"
#include "render/GLHeaders.h"
#include "render/LoadedLibraries.h"
#include "render/OpenGLError.h"
#include "render/Shader.h"
#include "render/ShaderProgram.h"
#include "render/ShaderProgramManagerBase.h"
#include "render/TextureManager.h"

namespace velmur::test {

namespace {

// Filled once by openWindow and used by every test's SetUp and TearDown afterwards.
PFNGLGENFRAMEBUFFERSPROC pglGenFramebuffers = nullptr;
PFNGLBINDFRAMEBUFFERPROC pglBindFramebuffer = nullptr;
PFNGLDELETEFRAMEBUFFERSPROC pglDeleteFramebuffers = nullptr;
PFNGLGENRENDERBUFFERSPROC pglGenRenderbuffers = nullptr;
PFNGLBINDRENDERBUFFERPROC pglBindRenderbuffer = nullptr;
PFNGLDELETERENDERBUFFERSPROC pglDeleteRenderbuffers = nullptr;
PFNGLRENDERBUFFERSTORAGEPROC pglRenderbufferStorage = nullptr;
PFNGLFRAMEBUFFERRENDERBUFFERPROC pglFramebufferRenderbuffer = nullptr;
PFNGLCHECKFRAMEBUFFERSTATUSPROC pglCheckFramebufferStatus = nullptr;

// Non-null once opened; openWindow returns early on it and TearDown skips all GL work without it.
GLFWwindow* window = nullptr;

// The context goes at exit; GLFW is not terminated, so the GL driver stays loaded and the leak
// checker can still name (and so suppress) what the driver keeps allocated.
void closeWindow() {
    if (window != nullptr) glfwDestroyWindow(window);
    window = nullptr;
}

template <typename Proc>
void fetch(Proc& target, const char* name) {
    // glfwGetProcAddress returns a generic function pointer, cast here to the typed one; it needs
    // a current context, so every fetch comes after glfwMakeContextCurrent.
    target = reinterpret_cast<Proc>(glfwGetProcAddress(name));
}

// Opens the hidden window with GLFW's default context, as the application does.
bool openWindow() {
    // Later tests reuse the window and the pointers fetched the first time.
    if (window != nullptr) return true;
    // Set before glfwInit so a failing init is reported too.
    glfwSetErrorCallback([](int code, const char* text) {
        std::fprintf(stderr, "GLFW error %d: %s\n", code, text);
    });
    if (!glfwInit()) return false;
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RESIZABLE, GLFW_FALSE);
    window = glfwCreateWindow(160, 120, "velmur tests", nullptr, nullptr);
    if (window == nullptr) {
        // The window stays null, so a later SetUp tries glfwInit again from the start.
        glfwTerminate();
        return false;
    }
    glfwMakeContextCurrent(window);
    (void)LoadedLibraries::keepUntilExit();
    // Registered once per process, since an opened window returns early above.
    std::atexit(closeWindow);
    fetch(pglGenFramebuffers, "glGenFramebuffers");
    fetch(pglBindFramebuffer, "glBindFramebuffer");
    fetch(pglDeleteFramebuffers, "glDeleteFramebuffers");
    fetch(pglGenRenderbuffers, "glGenRenderbuffers");
    fetch(pglBindRenderbuffer, "glBindRenderbuffer");
    fetch(pglDeleteRenderbuffers, "glDeleteRenderbuffers");
    fetch(pglRenderbufferStorage, "glRenderbufferStorage");
    fetch(pglFramebufferRenderbuffer, "glFramebufferRenderbuffer");
    fetch(pglCheckFramebufferStatus, "glCheckFramebufferStatus");
    return true;
}

}  // namespace

bool Pixel::near(const Pixel& o, int tolerance) const {
    // The uint8_t channels are promoted to int, so a difference such as 3 - 250 is -247 rather
    // than wrapping, and abs gives 247.
    return std::abs(r - o.r) <= tolerance && std::abs(g - o.g) <= tolerance &&
           std::abs(b - o.b) <= tolerance && std::abs(a - o.a) <= tolerance;
}

std::ostream& operator<<(std::ostream& out, const Pixel& p) {
    // The int() casts print channels as numbers, not as characters.
    return out << "(" << int(p.r) << ", " << int(p.g) << ", " << int(p.b) << ", " << int(p.a)
               << ")";
}

void GLFixture::SetUp() {
    // A fatal failure here skips the test body; TearDown still runs and returns at once on a null
    // window.
    ASSERT_TRUE(openWindow()) << "no GL context: run the tests with a display (xvfb-run -a)";
    // Made current again for each test.
    glfwMakeContextCurrent(window);
    // Drains errors left from before this test, so TearDown's glGetError check sees only what this
    // test caused.
    while (glGetError() != GL_NO_ERROR) {
    }
    // && stops at the first initialiser that fails.
    ASSERT_TRUE(Shader::init() && ShaderProgram::init() && OpenGLError::init() &&
                GLBaseStructure::init() && ShaderProgramManagerBase::init() &&
                TextureManager::init());

    // The framebuffer stays bound after SetUp, so draws land in it and reads come from it.
    pglGenFramebuffers(1, &framebuffer);
    pglBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    pglGenRenderbuffers(1, &colourBuffer);
    pglBindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    pglRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kWidth, kHeight);
    pglFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);
    pglGenRenderbuffers(1, &depthBuffer);
    pglBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    pglRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, kWidth, kHeight);
    pglFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    // Only the renderbuffer binding is cleared; the framebuffer binding stays.
    pglBindRenderbuffer(GL_RENDERBUFFER, 0);
    ASSERT_EQ(pglCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));

    // A fixed starting state; the transparent black clear makes pixels no draw touched read as (0,
    // 0, 0, 0).
    glViewport(0, 0, kWidth, kHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    clear(0.0f, 0.0f, 0.0f, 0.0f);
}

void GLFixture::TearDown() {
    if (window == nullptr) return;
    // Ended before the buffers go, while the context is still current.
    ShaderProgramManager::endService();
    TextureManager::endService();
    // Non-zero only when SetUp got as far as creating the framebuffer.
    if (framebuffer != 0) {
        pglBindFramebuffer(GL_FRAMEBUFFER, 0);
        pglDeleteFramebuffers(1, &framebuffer);
        pglDeleteRenderbuffers(1, &colourBuffer);
        pglDeleteRenderbuffers(1, &depthBuffer);
    }
    // An error raised during the test or this teardown fails the test.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
    if (!scratch.empty()) std::filesystem::remove_all(scratch);
}

void GLFixture::clear(float r, float g, float b, float a) {
    glClearColor(r, g, b, a);
    glClearDepth(1.0);
    // 1.0 is the far end of the depth range.
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

std::vector<Pixel> GLFixture::readPixels() const {
    std::vector<Pixel> pixels(kWidth * kHeight);
    // Alignment 1 stops glReadPixels padding rows, so its bytes line up with the vector's Pixels.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Pixel GLFixture::pixel(int x, int y) const {
    Pixel p;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &p);
    return p;
}

const std::string& GLFixture::scratchDirectory() {
    if (scratch.empty()) {
        // mkdtemp rewrites the X's in place; on failure scratch stays empty, an empty path is
        // returned and the next call tries again.
        char pattern[] = "/tmp/velmur-gl-XXXXXX";
        if (mkdtemp(pattern) != nullptr) scratch = pattern;
    }
    return scratch;
}

std::string GLFixture::writeFile(const std::string& name, const std::string& text) {
    std::string path = scratchDirectory() + "/" + name;
    // Subdirectories in name are created first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete when its path is returned.
    std::ofstream(path) << text;
    return path;
}

}  // namespace velmur::test
