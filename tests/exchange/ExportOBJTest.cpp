/*
 * Checks the OBJ export of a building from several sides. The engine's own OBJ loader reads the
 * files back for triangle counts, material groups and bounds. A small parser of face lines checks
 * that every corner index points at a defined entry, and that normals and winding face out of
 * their blocks. Exact text and PNG decoding check the material library and the palette picture,
 * and empty buildings and unwritable paths are covered too. readBack rewrites building.mtl in
 * place, so a test must read the library text before calling it.
 */
#include <gtest/gtest.h>
#include <lodepng.h>

#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <tuple>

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
    // The bounds start inverted so the first shape's limits replace them; w stays 1 so they
    // compare equal to the expected points.
    Vector4D min{1e9f, 1e9f, 1e9f, 1.0f}, max{-1e9f, -1e9f, -1e9f, 1.0f};
};

bool readBack(const std::string& directory, ReadBack& out) {
    // The loader would make a GL texture of the palette's picture, which needs a context: the
    // library is read without its map_Kd lines (the picture is checked on its own).
    {
        std::istringstream library(readFile(directory + "building.mtl"));
        std::ostringstream plain;
        for (std::string line; std::getline(library, line);)
            if (line.rfind("map_Kd", 0) != 0) plain << line << "\n";
        // Overwrites building.mtl in place; the stream is a temporary, so it is flushed and closed
        // at the end of this statement, before the loader opens the file.
        std::ofstream(directory + "building.mtl", std::ios::trunc) << plain.str();
    }
    CoutCapture quiet;
    LoaderFormatOBJ loader;
    loader.path = directory;
    loader.loadMaterials(directory + "building.mtl");
    if (!loader.readModel(directory + "building.obj")) return false;
    loader.finalise(false);
    bool compound = false;
    // The loaded object is owned here and freed on return; it is either a compound of parts or a
    // single shape.
    std::unique_ptr<IObject3D> object(loader.feedObject(compound));
    std::vector<Shape3D*> parts;
    if (auto* c = dynamic_cast<Compound3D*>(object.get())) {
        // Each component's joint holds the shape; a component that is not a Shape3D becomes
        // nullptr and fails the read below.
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
        // A shape without limits adds its triangles but leaves the bounds unchanged.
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

// A face corner's indices: point, texture coordinate, normal ("p/t/n"); false on another form.
bool cornerIndices(const std::string& corner, int indices[3]) {
    char slash1 = 0, slash2 = 0;
    std::istringstream in(corner);
    // "3/1/2" parses to {3, 1, 2}; "3//2" fails at the empty texture index, "3/1" lacks the second
    // slash, and "3/1/2x" leaves text that the peek catches.
    return bool(in >> indices[0] >> slash1 >> indices[1] >> slash2 >> indices[2]) &&
           slash1 == '/' && slash2 == '/' && in.peek() == EOF;
}

// Every face corner names a point, a texture coordinate and a normal the file defines.
void expectIndicesInRange(const std::string& obj, const char* name) {
    std::istringstream lines(obj);
    std::string line;
    std::vector<std::string> faces;
    int points = 0, texels = 0, normals = 0;
    while (std::getline(lines, line)) {
        // The trailing space tells a point line from vt and vn lines, which also begin with v.
        if (line.rfind("v ", 0) == 0) ++points;
        if (line.rfind("vt ", 0) == 0) ++texels;
        if (line.rfind("vn ", 0) == 0) ++normals;
        if (line.rfind("f ", 0) == 0) faces.push_back(line.substr(2));
    }
    for (const std::string& face : faces) {
        std::istringstream corners(face);
        std::string corner;
        int count = 0;
        while (corners >> corner) {
            ++count;
            int i[3] = {0, 0, 0};
            // ASSERT returns from this helper at the first malformed corner, so the remaining
            // faces go unchecked.
            ASSERT_TRUE(cornerIndices(corner, i)) << "case " << name << ": " << face;
            // OBJ indices count from 1; relative negative indices fail as out of range.
            EXPECT_TRUE(i[0] >= 1 && i[0] <= points) << "case " << name << ": " << face;
            EXPECT_TRUE(i[1] >= 1 && i[1] <= texels) << "case " << name << ": " << face;
            EXPECT_TRUE(i[2] >= 1 && i[2] <= normals) << "case " << name << ": " << face;
        }
        // Every face must be a triangle.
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
    // A cube shows 6 faces of 2 triangles, 12. Two touching cubes lose their shared face on both
    // sides, 24 − 4 = 20. The third case is such a pair plus a lone cube, 20 + 12 = 32. Groups are
    // named "material" followed by the code.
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
        // readBack runs only after the library text was read above, because it strips map_Kd lines
        // from that file.
        ASSERT_TRUE(readBack(directory.path, back)) << "case " << c.name;
        EXPECT_EQ(back.triangles, c.triangles) << "case " << c.name;
        // The loader yields one shape per material group.
        EXPECT_EQ(back.shapes, c.groups.size()) << "case " << c.name;
        // The bounds are compared exactly, since they lie on whole cells.
        EXPECT_EQ(back.min, c.min) << "case " << c.name;
        EXPECT_EQ(back.max, c.max) << "case " << c.name;
        for (const std::string& group : c.groups) {
            // The group line must be followed directly by a usemtl line of the same name.
            EXPECT_NE(obj.find("g " + group + "\nusemtl " + group + "\n"), std::string::npos)
                << "case " << c.name << ": " << group;
            EXPECT_NE(mtl.find("newmtl " + group + "\n"), std::string::npos)
                << "case " << c.name << ": " << group;
        }
    }
}

// The faces of an exported file: corners and normal, as the file gives them.
struct ExportedFace {
    std::array<Vector4D, 3> corners;
    Vector4D normal;
};

std::vector<ExportedFace> exportedFaces(const std::string& obj) {
    std::vector<Vector4D> points, normals;
    std::vector<ExportedFace> faces;
    std::istringstream lines(obj);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string keyword;
        fields >> keyword;
        float x = 0, y = 0, z = 0;
        if (keyword == "v" && fields >> x >> y >> z) points.emplace_back(x, y, z, 1.0f);
        if (keyword == "vn" && fields >> x >> y >> z) normals.emplace_back(x, y, z, 0.0f);
        if (keyword != "f") continue;
        ExportedFace face;
        for (Vector4D& corner : face.corners) {
            std::string text;
            fields >> text;
            int i[3] = {0, 0, 0};
            // A malformed corner empties the whole result, which then fails the count check
            // against triangleCount.
            if (!cornerIndices(text, i)) return {};
            // at throws on an index outside the defined entries rather than reading past them.
            corner = points.at(size_t(i[0] - 1));
            // This is overwritten for each corner, so the face keeps its third corner's normal;
            // the checks treat it as the face's one normal.
            face.normal = normals.at(size_t(i[2] - 1));
        }
        faces.push_back(face);
    }
    return faces;
}

TEST(ExportOBJ, NormalsAndWindingPointOutOfTheBlocks) {
    // Cubes: touching, across two clusters, alone and below zero.
    const std::vector<Block> blocks = {{0, 0, 0, 0, 1},  {1, 0, 0, 0, 2},  {0, 1, 0, 0, 3},
                                       {15, 0, 0, 0, 4}, {16, 0, 0, 0, 5}, {-3, -1, 2, 0, 0}};
    TestBuilding building;
    building.place(blocks);
    TempDirectory directory;
    std::string error;
    ExportOBJ exporter;
    ASSERT_TRUE(exporter.write(building.object, directory.file("building.obj"), error)) << error;
    const std::vector<ExportedFace> faces = exportedFaces(readFile(directory.file("building.obj")));
    // A parse failure returns no faces, so any non-empty export fails here.
    ASSERT_EQ(faces.size(), exporter.triangleCount);
    std::set<std::tuple<int, int, int>> cells;
    for (const Block& b : blocks) cells.emplace(b.i, b.j, b.k);
    std::set<std::tuple<int, int, int>> facing;
    for (const ExportedFace& f : faces) {
        const Vector4D& a = f.corners[0];
        const Vector4D ab = f.corners[1] - a, ac = f.corners[2] - a;
        // The cross product of the two edges from the first corner; by the right-hand rule it
        // points to the side from which the corners run anticlockwise.
        const Vector4D winding(ab.y * ac.z - ab.z * ac.y, ab.z * ac.x - ab.x * ac.z,
                               ab.x * ac.y - ab.y * ac.x, 0.0f);
        const Vector4D centre((a.x + f.corners[1].x + f.corners[2].x) / 3.0f,
                              (a.y + f.corners[1].y + f.corners[2].y) / 3.0f,
                              (a.z + f.corners[1].z + f.corners[2].z) / 3.0f, 1.0f);
        // The block the face belongs to holds the point just behind the face.
        const Vector4D behind(centre.x - 0.01f * f.normal.x, centre.y - 0.01f * f.normal.y,
                              centre.z - 0.01f * f.normal.z, 1.0f);
        // A face of cube (0, 0, 0) lying at x = 1 with normal (1, 0, 0) puts behind at x = 0.99,
        // cell 0. The cube at x = -3 has a face at x = -3 with normal (-1, 0, 0), which gives
        // -2.99, and floor rather than truncation yields -3.
        const auto cell = std::make_tuple(int(std::floor(behind.x)), int(std::floor(behind.y)),
                                          int(std::floor(behind.z)));
        const std::string where =
            "face at (" + std::to_string(centre.x) + ", " + std::to_string(centre.y) + ", " +
            std::to_string(centre.z) + ") with normal (" + std::to_string(f.normal.x) + ", " +
            std::to_string(f.normal.y) + ", " + std::to_string(f.normal.z) + ")";
        ASSERT_EQ(cells.count(cell), 1u) << where << " has no block behind it";
        facing.insert(cell);
        const Vector4D blockCentre(std::get<0>(cell) + 0.5f, std::get<1>(cell) + 0.5f,
                                   std::get<2>(cell) + 0.5f, 1.0f);
        // The face's centre minus its block's centre; for a face on the block's surface this
        // points away from the block.
        const Vector4D outwards = centre - blockCentre;
        EXPECT_NEAR(f.normal.norm3D(), 1.0f, 1e-5f) << where;
        EXPECT_GT(f.normal.scal3D(outwards), 0.0f) << where << ": the normal points inwards";
        EXPECT_GT(winding.scal3D(outwards), 0.0f) << where << ": the winding turns inwards";
        EXPECT_GT(winding.scal3D(f.normal), 0.0f) << where << ": winding and normal disagree";
    }
    // Each placed block must own at least one exported face.
    EXPECT_EQ(facing, cells) << "every block shows faces";
}

TEST(ExportOBJ, MaterialsCarryThePaletteColours) {
    TestBuilding building;
    building.place({{0, 0, 0, 0, 1}, {3, 0, 0, 0, 4}});
    TempDirectory directory;
    std::string error;
    ExportOBJ exporter;
    ASSERT_TRUE(exporter.write(building.object, directory.file("building.obj"), error)) << error;
    // The library holds only the used codes, 1 and 4, each with its flat colour and the shared
    // palette picture.
    EXPECT_EQ(readFile(directory.file("building.mtl")),
              "# velmur palette\n\nnewmtl material1\nKd 0.85 0.95 1\nmap_Kd "
              "building-palette.png\n\nnewmtl material4\nKd 0.45 0.25 0\nmap_Kd "
              "building-palette.png\n");
    const std::string obj = readFile(directory.file("building.obj"));
    EXPECT_NE(obj.find("mtllib building.mtl\n"), std::string::npos);
    // The faces of colour k point at the middle of texel k of the palette's picture.
    EXPECT_NE(obj.find("vt 0.005859375 0.5\nvt 0.017578125 0.5\n"), std::string::npos);
    const size_t group = obj.find("usemtl material4\n");
    ASSERT_NE(group, std::string::npos);
    const size_t face = group + std::string("usemtl material4\n").size();
    // The first face line after the group for code 4.
    const std::string corners = obj.substr(face, obj.find('\n', face) - face);
    size_t atTexel = 0;
    for (size_t at = corners.find("/2/"); at != std::string::npos; at = corners.find("/2/", at + 1))
        ++atTexel;
    // Code 4's texture coordinate is the second vt line, so all three corners of that face carry
    // texture index 2.
    EXPECT_EQ(atTexel, 3u) << corners;
    std::vector<unsigned char> texels;
    unsigned width = 0, height = 0;
    ASSERT_EQ(lodepng::decode(texels, width, height, directory.file("building-palette.png")), 0u);
    ASSERT_EQ(width, 256u);
    ASSERT_EQ(height, 1u);
    // Unused codes 0, 6 and 255 are checked too, since the picture holds the whole palette. Each
    // code has one opaque RGBA texel at byte 4 × code.
    for (unsigned int code : {0u, 1u, 4u, 6u, 255u}) {
        const Vector4D& c = building.object.getPalette().colour(code);
        const std::vector<unsigned char> owed = {
            static_cast<unsigned char>(std::lround(c.x * 255.0f)),
            static_cast<unsigned char>(std::lround(c.y * 255.0f)),
            static_cast<unsigned char>(std::lround(c.z * 255.0f)), 255};
        EXPECT_EQ(
            std::vector<unsigned char>(texels.begin() + 4 * code, texels.begin() + 4 * code + 4),
            owed)
            << "texel " << code;
    }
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
    // With no blocks, the library keeps only its heading and no material.
    EXPECT_EQ(readFile(directory.file("building.mtl")), "# velmur palette\n");
    // The engine's loader reads every line and refuses only a model without faces.
    CoutCapture log;
    LoaderFormatOBJ loader;
    // readModel returns false for a file without faces.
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
    // Neither the OBJ, its library nor the palette picture is left in the directory after the
    // failed write.
    EXPECT_TRUE(directory.names().empty());
}

}  // namespace
}  // namespace velmur::test
