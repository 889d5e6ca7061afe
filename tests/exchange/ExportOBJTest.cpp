#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "ExchangeTestSupport.h"
#include "exchange/ExportOBJ.h"
#include "geometry/Shape.h"
#include "models/LoaderFormatOBJ.h"
#include "scene/Compound3D.h"
#include "scene/Joint3D.h"
#include "scene/Shape3D.h"

namespace velmur::test {
namespace {

// What the engine's own loader makes of an exported file: triangles, groups, bounds.
struct ReadBack {
    size_t triangles = 0;
    size_t shapes = 0;
    Vector4D min{1e9f, 1e9f, 1e9f, 1.0f}, max{-1e9f, -1e9f, -1e9f, 1.0f};
};

bool readBack(const std::string& directory, ReadBack& out) {
    CoutCapture quiet;
    LoaderFormatOBJ loader;
    loader.path = directory;
    loader.loadMaterials(directory + "building.mtl");
    if (!loader.readModel(directory + "building.obj")) return false;
    loader.finalise(false);
    bool compound = false;
    std::unique_ptr<IObject3D> object(loader.feedObject(compound));
    std::vector<Shape3D*> parts;
    if (auto* c = dynamic_cast<Compound3D*>(object.get())) {
        for (const auto& [name, joint] : c->components)
            parts.push_back(dynamic_cast<Shape3D*>(joint->component));
    } else if (auto* single = dynamic_cast<Shape3D*>(object.get())) {
        parts.push_back(single);
    }
    for (Shape3D* part : parts) {
        if (part == nullptr || part->shape == nullptr) return false;
        ++out.shapes;
        out.triangles += part->shape->triangles.size();
        Vector4D a, b;
        if (part->shape->getLimits(a, b)) {
            out.min = Vector4D(std::min(out.min.x, a.x), std::min(out.min.y, a.y),
                               std::min(out.min.z, a.z), 1.0f);
            out.max = Vector4D(std::max(out.max.x, b.x), std::max(out.max.y, b.y),
                               std::max(out.max.z, b.z), 1.0f);
        }
    }
    loader.cleanMaterials();
    return true;
}

// Every face corner names a point and a normal the file defines.
void expectIndicesInRange(const std::string& obj, const char* name) {
    std::istringstream lines(obj);
    std::string line;
    std::vector<std::string> faces;
    int points = 0, normals = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("v ", 0) == 0) ++points;
        if (line.rfind("vn ", 0) == 0) ++normals;
        if (line.rfind("f ", 0) == 0) faces.push_back(line.substr(2));
    }
    for (const std::string& face : faces) {
        std::istringstream corners(face);
        std::string corner;
        int count = 0;
        while (corners >> corner) {
            ++count;
            const size_t slashes = corner.find("//");
            ASSERT_NE(slashes, std::string::npos) << "case " << name << ": " << face;
            const int p = std::stoi(corner.substr(0, slashes));
            const int n = std::stoi(corner.substr(slashes + 2));
            EXPECT_TRUE(p >= 1 && p <= points) << "case " << name << ": " << face;
            EXPECT_TRUE(n >= 1 && n <= normals) << "case " << name << ": " << face;
        }
        EXPECT_EQ(count, 3) << "case " << name << ": " << face;
    }
}

TEST(ExportOBJ, TheEnginesLoaderReadsBackTheDrawnFacesInCells) {
    struct Case {
        const char* name;
        std::vector<Block> blocks;
        size_t triangles;  // the outer faces only: touching faces are fused away
        std::set<std::string> groups;
        Vector4D min, max;
    };
    const Case cases[] = {
        {"one cube", {{0, 0, 0}}, 12, {"material0"}, {0, 0, 0, 1}, {1, 1, 1, 1}},
        {"two touching cubes of two materials",
         {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 1}},
         20,
         {"material0", "material1"},
         {0, 0, 0, 1},
         {2, 1, 1, 1}},
        {"touching cubes of two clusters, and one below zero",
         {{15, 0, 0, 0, 5}, {16, 0, 0, 0, 5}, {-1, -2, -3, 0, 3}},
         32,
         {"material3", "material5"},
         {-1, -2, -3, 1},
         {17, 1, 1, 1}},
        {"a wedge turned a quarter",
         {{2, 0, 0, 1, 4, 1}},
         8,
         {"material4"},
         {2, 0, 0, 1},
         {3, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        TestBuilding building;
        building.place(c.blocks);
        TempDirectory directory;
        std::string error;
        ExportOBJ exporter;
        ASSERT_TRUE(exporter.write(building.object, directory.file("building.obj"), error))
            << "case " << c.name << ": " << error;
        EXPECT_EQ(exporter.triangleCount, c.triangles) << "case " << c.name;
        const std::string obj = readFile(directory.file("building.obj"));
        const std::string mtl = readFile(directory.file("building.mtl"));
        expectIndicesInRange(obj, c.name);

        ReadBack back;
        ASSERT_TRUE(readBack(directory.path, back)) << "case " << c.name;
        EXPECT_EQ(back.triangles, c.triangles) << "case " << c.name;
        EXPECT_EQ(back.shapes, c.groups.size()) << "case " << c.name;
        EXPECT_EQ(back.min, c.min) << "case " << c.name;
        EXPECT_EQ(back.max, c.max) << "case " << c.name;
        for (const std::string& group : c.groups) {
            EXPECT_NE(obj.find("g " + group + "\nusemtl " + group + "\n"), std::string::npos)
                << "case " << c.name << ": " << group;
            EXPECT_NE(mtl.find("newmtl " + group + "\n"), std::string::npos)
                << "case " << c.name << ": " << group;
        }
    }
}

TEST(ExportOBJ, MaterialsCarryThePaletteColours) {
    TestBuilding building;
    building.place({{0, 0, 0, 0, 1}, {3, 0, 0, 0, 4}});
    TempDirectory directory;
    std::string error;
    ExportOBJ exporter;
    ASSERT_TRUE(exporter.write(building.object, directory.file("building.obj"), error)) << error;
    EXPECT_EQ(readFile(directory.file("building.mtl")),
              "# velmur palette\n\nnewmtl material1\nKd 0.85 0.95 1\n\nnewmtl material4\nKd 0.45 "
              "0.25 0\n");
    EXPECT_NE(readFile(directory.file("building.obj")).find("mtllib building.mtl\n"),
              std::string::npos);
}

TEST(ExportOBJ, AnEmptyBuildingIsAValidEmptyFile) {
    TestBuilding building;
    TempDirectory directory;
    std::string error;
    ExportOBJ exporter;
    ASSERT_TRUE(exporter.write(building.object, directory.file("building.obj"), error)) << error;
    EXPECT_EQ(readFile(directory.file("building.obj")),
              "# velmur building: 0 triangles, coordinates in cells, y up\n"
              "mtllib building.mtl\n# shapecenter\n");
    EXPECT_EQ(readFile(directory.file("building.mtl")), "# velmur palette\n");
    // The engine's loader reads every line and refuses only a model without faces.
    CoutCapture log;
    LoaderFormatOBJ loader;
    EXPECT_FALSE(loader.readModel(directory.file("building.obj")));
    EXPECT_EQ(log.str(), "[ERROR] model is empty\n");
}

TEST(ExportOBJ, AnUnwritablePlaceIsOneLineAndLeavesNothing) {
    TestBuilding building;
    building.place({{0, 0, 0}});
    TempDirectory directory;
    std::string error;
    ExportOBJ exporter;
    EXPECT_FALSE(exporter.write(building.object, directory.file("missing/building.obj"), error));
    EXPECT_EQ(error, "cannot write " + directory.file("missing/building.obj"));
    EXPECT_TRUE(directory.names().empty());
}

}  // namespace
}  // namespace velmur::test
