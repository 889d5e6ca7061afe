// Loads any bytes as an OBJ model and its MTL file. The input is the OBJ text, optionally
// followed by a line "@mtl" and the MTL text. Nothing is uploaded, so no GL context is needed:
// there is no shader program manager, and textures are looked for in a directory that does not
// exist, so no image is ever decoded into a GL texture.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "NullOutput.h"
#include "models/LoaderFormatOBJ.h"
#include "render/TextureManager.h"
#include "scene/IObject3D.h"

namespace {

std::string directory;

void writeFile(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/velmur-fuzz-objload-XXXXXX";
    if (mkdtemp(pattern) == nullptr) std::abort();
    directory = std::string(pattern) + "/";
    std::atexit([] { std::filesystem::remove_all(directory); });
    velmur::TextureManager::getInstance()->setPath("/nonexistent-velmur-textures/");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmur::fuzz::NullOutput quiet;
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\n@mtl\n");
    writeFile(directory + "model.obj", input.substr(0, split));
    std::remove((directory + "model.mtl").c_str());
    if (split != std::string::npos) writeFile(directory + "model.mtl", input.substr(split + 6));

    velmur::LoaderFormatOBJ loader;
    loader.verbose = true;
    loader.path = directory;
    loader.loadMaterials(directory + "model.mtl");
    if (loader.readModel(directory + "model.obj")) loader.finalise(false);
    bool compound = false;
    velmur::IObject3D* object = loader.feedObject(compound);
    if (object != nullptr) {
        velmur::Vector4D lowest;
        (void)object->getMinPointY(lowest);
        delete object;
    }
    loader.clean();
    return 0;
}
