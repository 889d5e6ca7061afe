// Loads any text as a world save (camera context, then the objects), then uses what was loaded:
// saves it again, moves the camera to the loaded view and picks through the loaded objects.
// No GL context is needed: nothing here draws or makes GL buffers.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "NullOutput.h"
#include "core/IFactory.h"
#include "geometry/Triangle.h"
#include "math/Vector4D.h"
#include "scene/IObject3D.h"
#include "world/World.h"

namespace {

// The clone classes are the only ones a world rebuilds from a save. Here they stand for plain
// scene objects, whose block (element type and matrix) is read by the scene object base.
velmur::ISerializable* createStandIn() { return new velmur::IObject3D(); }
velmur::ISerializable* copyStandIn(const velmur::ISerializable&) { return nullptr; }

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Registered after static initialisation, so these win over any factory of the same name.
    static velmur::IFactory clone("Clone3D", createStandIn, copyStandIn);
    static velmur::IFactory compoundClone("CompoundClone3D", createStandIn, copyStandIn);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmur::fuzz::NullOutput quiet;
    velmur::World world;
    world.setProjection(1.0f, 64, 48, 0.5f, 300.0f);
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    (void)world.load(in);

    std::ostringstream out;
    (void)world.save(out);
    world.update();
    velmur::Triangle face;
    velmur::Vector4D origin, direction;
    world.pickObject(32, 24, face, origin, direction);
    world.pickObject(5, 40);
    world.linkObjects();
    return 0;
}
