// The glTF export read back through TinyGLTF: a primitive and a material per colour in the
// palette's colours, the faces the OBJ export writes, in cells.
#include <gtest/gtest.h>
#include <tiny_gltf.h>

#include <cmath>
#include <cstring>
#include <set>

#include "ExchangeTestSupport.h"
#include "exchange/ExportGLTF.h"
#include "exchange/ExportOBJ.h"

namespace velmur::test {
namespace {

// The floats of an accessor of vec3s.
std::vector<float> vectors(const tinygltf::Model& model, int index) {
    // Reads 3 × count floats in one run from where the accessor starts, so it holds only for float
    // vec3 data packed without a byte stride.
    const tinygltf::Accessor& accessor = model.accessors[size_t(index)];
    const tinygltf::BufferView& view = model.bufferViews[size_t(accessor.bufferView)];
    const tinygltf::Buffer& buffer = model.buffers[size_t(view.buffer)];
    std::vector<float> values(3 * accessor.count);
    std::memcpy(values.data(), buffer.data.data() + view.byteOffset + accessor.byteOffset,
                values.size() * sizeof(float));
    return values;
}

bool readGlb(const std::string& name, tinygltf::Model& model) {
    tinygltf::TinyGLTF reader;
    std::string error, warning;
    const bool read = reader.LoadBinaryFromFile(&model, &error, &warning, name);
    // EXPECT rather than ASSERT: a load error is reported, but the caller still gets the loader's
    // result, and warnings are ignored.
    EXPECT_TRUE(error.empty()) << error;
    return read;
}

TEST(ExportGLTF, EachColourIsAPrimitiveOfThePalettesColourOverTheOuterFaces) {
    TestBuilding building;
    // Code 1 (two touching cubes), code 4 (a block 1) and code 200 give three colours, hence three
    // primitives.
    building.place({{0, 0, 0, 0, 1}, {1, 0, 0, 0, 1}, {3, 2, 0, 1, 4}, {-20, 0, 5, 0, 200}});
    const Vector4D teal(0.0f, 0.5f, 0.5f, 1.0f);
    // Recolouring code 200 shows that the material follows the building's palette, not a fixed
    // table.
    ASSERT_TRUE(building.object.setPaletteColour(200, teal));
    TempDirectory directory;
    std::string error;
    ExportGLTF exporter;
    ASSERT_TRUE(exporter.write(building.object, directory.file("building.glb"), error)) << error;
    ExportOBJ obj;
    ASSERT_TRUE(obj.write(building.object, directory.file("building.obj"), error)) << error;
    // Both exporters must produce the same number of triangles.
    EXPECT_EQ(exporter.triangleCount, obj.triangleCount);
    EXPECT_EQ(exporter.colourCount, 3u);

    tinygltf::Model model;
    ASSERT_TRUE(readGlb(directory.file("building.glb"), model));
    ASSERT_EQ(model.meshes.size(), 1u);
    ASSERT_EQ(model.meshes[0].primitives.size(), 3u);
    // Primitives are expected in ascending code order; primitive p is matched with codes[p].
    const unsigned int codes[3] = {1, 4, 200};
    size_t triangles = 0;
    float low[3] = {1e9f, 1e9f, 1e9f}, high[3] = {-1e9f, -1e9f, -1e9f};
    for (size_t p = 0; p < 3; ++p) {
        const tinygltf::Primitive& primitive = model.meshes[0].primitives[p];
        EXPECT_EQ(primitive.mode, TINYGLTF_MODE_TRIANGLES);
        const tinygltf::Material& material = model.materials[size_t(primitive.material)];
        const Vector4D& c = building.object.getPalette().colour(codes[p]);
        EXPECT_EQ(material.pbrMetallicRoughness.baseColorFactor,
                  (std::vector<double>{c.x, c.y, c.z, c.w}))
            << "colour " << codes[p];
        const std::vector<float> positions = vectors(model, primitive.attributes.at("POSITION"));
        const std::vector<float> normals = vectors(model, primitive.attributes.at("NORMAL"));
        ASSERT_EQ(positions.size(), normals.size());
        // Nine floats make one triangle, three corners of x, y and z each, which holds only for
        // unindexed triangles.
        triangles += positions.size() / 9;
        for (size_t i = 0; i < positions.size(); i += 3) {
            EXPECT_NEAR(std::hypot(normals[i], normals[i + 1], normals[i + 2]), 1.0, 1e-5);
            for (int a = 0; a < 3; ++a) {
                low[a] = std::min(low[a], positions[i + size_t(a)]);
                high[a] = std::max(high[a], positions[i + size_t(a)]);
            }
        }
    }
    EXPECT_EQ(triangles, exporter.triangleCount);
    // Cells from (-20, 0, 0) to (3, 2, 5), whole cells of one unit.
    const float owedLow[3] = {-20.0f, 0.0f, 0.0f}, owedHigh[3] = {4.0f, 3.0f, 6.0f};
    for (int a = 0; a < 3; ++a) {
        EXPECT_FLOAT_EQ(low[a], owedLow[a]) << "axis " << a;
        EXPECT_FLOAT_EQ(high[a], owedHigh[a]) << "axis " << a;
    }
}

TEST(ExportGLTF, AnEmptyBuildingIsAFileWithoutSceneAndAFailureLeavesNothing) {
    TestBuilding building;
    TempDirectory directory;
    std::string error;
    ExportGLTF exporter;
    ASSERT_TRUE(exporter.write(building.object, directory.file("empty.glb"), error)) << error;
    tinygltf::Model model;
    ASSERT_TRUE(readGlb(directory.file("empty.glb"), model));
    EXPECT_TRUE(model.meshes.empty());
    // Besides having no mesh, the file holds no scene at all.
    EXPECT_TRUE(model.scenes.empty());

    building.place({{0, 0, 0}});
    // The same exporter is reused after a successful write; the target's parent folder does not
    // exist.
    EXPECT_FALSE(exporter.write(building.object, directory.file("missing/b.glb"), error));
    EXPECT_EQ(error, "cannot write " + directory.file("missing/b.glb"));
    // Only the earlier file remains, so the failed write created neither the missing folder nor
    // any file beside it.
    EXPECT_EQ(directory.names(), (std::vector<std::string>{"empty.glb"}));
}

}  // namespace
}  // namespace velmur::test
