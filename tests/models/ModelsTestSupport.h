#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "models/LoaderFormatOBJ.h"
#include "render/TextureManager.h"
#include "scene/IObject3D.h"
#include "support/CoutCapture.h"

namespace velmur::test {

// A loader working in a fresh directory of its own; reads text as OBJ (and MTL) files there
// without uploading anything, so no GL context is needed.
class LoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/velmur-models-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = std::string(pattern) + "/";
        fresh();
    }
    void TearDown() override {
        release();
        TextureManager::endService();
        std::filesystem::remove_all(directory);
    }

    // A new loader for the next case of a table; the previous one's results are deleted.
    void fresh() {
        release();
        loader = std::make_unique<LoaderFormatOBJ>();
        loader->path = directory;
    }
    void release() {
        delete object;
        object = nullptr;
        if (loader) loader->clean();
    }

    std::string write(const std::string& name, const std::string& text) {
        std::ofstream(directory + name) << text;
        return directory + name;
    }

    // Reads the OBJ text (and the MTL text when given); on success the finished object is in
    // `object`, owned by the fixture.
    bool read(const std::string& obj, const std::string& mtl = "") {
        if (!mtl.empty()) loader->loadMaterials(write("model.mtl", mtl));
        if (!loader->readModel(write("model.obj", obj))) return false;
        loader->finalise(false);
        object = loader->feedObject(compound);
        return object != nullptr;
    }

    std::unique_ptr<LoaderFormatOBJ> loader;
    std::string directory;
    IObject3D* object = nullptr;
    bool compound = false;
};

// The eight corners of a unit cube, OBJ "v" lines 1 to 8.
inline const char* kCubePoints =
    "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0 0 1\nv 1 0 1\nv 1 1 1\nv 0 1 1\n";

}  // namespace velmur::test
