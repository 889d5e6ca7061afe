/*
 * Turns a building's outer faces into a binary glTF file. write sorts the triangles' corners by
 * material code, one Corners per code, in code order since a std::map holds them. Each colour then
 * gets a material, a primitive, and a position and a normal accessor. addVectors appends the
 * floats of both accessors to the model's single buffer. The primitives are unindexed, so each
 * triangle keeps its own three corners. The file goes through AtomicFile and replaces its name
 * only after the stream has finished.
 */
#include "exchange/ExportGLTF.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "building/ObjectBuilt.h"
#include "core/AtomicFile.h"
#include "exchange/OuterFaces.h"
#include "geometry/Material.h"
#include "geometry/Triangle.h"

namespace velmur {

namespace {

// The corners of a colour's triangles, three a triangle, each with its face's normal.
struct Corners {
    std::vector<float> positions;
    std::vector<float> normals;
};

// Appends the floats as a buffer view of the model's one buffer, and an accessor of vec3s on
// it, with the bounds glTF asks for positions; the accessor's index.
int addVectors(tinygltf::Model& model, const std::vector<float>& values, int target, bool bounded) {
    std::vector<unsigned char>& data = model.buffers[0].data;
    tinygltf::BufferView view;
    view.buffer = 0;
    // Views are laid end to end. A colour with 2 triangles has 18 floats, so its positions take
    // bytes 0–72 and its normals bytes 72–144.
    view.byteOffset = data.size();
    view.byteLength = values.size() * sizeof(float);
    view.target = target;
    data.resize(data.size() + view.byteLength);
    std::memcpy(data.data() + view.byteOffset, values.data(), view.byteLength);
    model.bufferViews.push_back(view);

    tinygltf::Accessor accessor;
    accessor.bufferView = static_cast<int>(model.bufferViews.size()) - 1;
    accessor.componentType = TINYGLTF_COMPONENT_TYPE_FLOAT;
    accessor.count = values.size() / 3;
    accessor.type = TINYGLTF_TYPE_VEC3;
    // glTF requires min and max on POSITION accessors; normals go without them.
    if (bounded) {
        accessor.minValues.assign(3, 0.0);
        accessor.maxValues.assign(3, 0.0);
        for (int axis = 0; axis < 3; ++axis) {
            // Each axis is seeded with its first value. values is never empty here, since a
            // colour's entry exists only once a triangle has added three corners to it.
            double low = values[size_t(axis)], high = low;
            for (size_t i = size_t(axis); i < values.size(); i += 3) {
                low = std::min(low, double(values[i]));
                high = std::max(high, double(values[i]));
            }
            accessor.minValues[size_t(axis)] = low;
            accessor.maxValues[size_t(axis)] = high;
        }
    }
    model.accessors.push_back(accessor);
    return static_cast<int>(model.accessors.size()) - 1;
}

}  // namespace

bool ExportGLTF::write(const ObjectBuilt& building, const std::string& glbName,
                       std::string& error) {
    triangleCount = 0;
    const float cell = building.getScale();
    std::map<unsigned int, Corners> byColour;
    for (const Triangle* t : outerFaces(building)) {
        Vector4D normal = t->getNormal();
        // A skipped triangle is not counted, and a colour with only such triangles gets no entry.
        if (normal.norm3D() == 0.0f) continue;  // drawn as nothing
        normal.normalize3D();
        // A triangle without a material takes code 0.
        Corners& corners = byColour[t->material != nullptr ? t->material->getCode() : 0];
        for (int c = 0; c < 3; ++c) {
            const Vector4D& p = *t->points[c];
            // Dividing by the building's scale puts the coordinates in cells.
            corners.positions.insert(corners.positions.end(), {p.x / cell, p.y / cell, p.z / cell});
            corners.normals.insert(corners.normals.end(), {normal.x, normal.y, normal.z});
        }
        ++triangleCount;
    }
    colourCount = byColour.size();

    tinygltf::Model model;
    model.asset.version = "2.0";
    model.asset.generator = "velmur";
    // The one buffer exists before any addVectors call, which writes into buffers[0].
    model.buffers.emplace_back();
    tinygltf::Mesh mesh;
    mesh.name = "building";
    for (const auto& [code, corners] : byColour) {
        const Vector4D& colour = building.getPalette().colour(code);
        tinygltf::Material material;
        material.name = "colour" + std::to_string(code);
        material.pbrMetallicRoughness.baseColorFactor = {colour.x, colour.y, colour.z, colour.w};
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = 1.0;
        model.materials.push_back(material);

        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        // Each material is pushed just before its primitive, so primitive k uses material k.
        primitive.material = static_cast<int>(model.materials.size()) - 1;
        primitive.attributes["POSITION"] =
            addVectors(model, corners.positions, TINYGLTF_TARGET_ARRAY_BUFFER, true);
        primitive.attributes["NORMAL"] =
            addVectors(model, corners.normals, TINYGLTF_TARGET_ARRAY_BUFFER, false);
        mesh.primitives.push_back(primitive);
    }
    // An empty building is a file of no scene at all: glTF has no empty scene object.
    if (!mesh.primitives.empty()) {
        model.meshes.push_back(mesh);
        tinygltf::Node node;
        node.mesh = 0;
        node.name = "building";
        model.nodes.push_back(node);
        tinygltf::Scene scene;
        scene.nodes.push_back(0);
        model.scenes.push_back(scene);
        model.defaultScene = 0;
    } else {
        // With no primitives the buffer was never filled, and the model then has none.
        model.buffers.clear();
    }

    AtomicFile file(glbName);
    tinygltf::TinyGLTF writer;
    // prettyPrint is off and writeBinary is on, giving a compact .glb. Open, write and finish
    // failures share one message.
    if (!file.isOpen() || !writer.WriteGltfSceneToStream(&model, file.stream(), false, true) ||
        !file.finish()) {
        error = "cannot write " + glbName;
        return false;
    }
    if (!file.replace()) {
        error = "cannot replace " + glbName;
        return false;
    }
    return true;
}

}  // namespace velmur
