#pragma once

namespace velmur {

// Where GL entry points past 1.1 come from: the window's context (GLFW) unless an offscreen
// context installs the lookup of its own platform while it is current.
class GLEntryPoints {
public:
    using Proc = void (*)();
    using Loader = Proc (*)(const char* name);

    // The entry point of that name in the current context, or null.
    static Proc find(const char* name);
    // Replaces the lookup; null restores the window's.
    static void setLoader(Loader loader);
};

}  // namespace velmur
