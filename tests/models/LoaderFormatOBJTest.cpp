/*
 * Exercises the OBJ loader without GL through the LoaderTest fixture: corner forms and fan
 * splitting of faces, rejection of malformed input with its exact messages and nothing kept,
 * missing or irregular files, grouping into compounds, comment commands, material library
 * failures, verbose output and extension stripping. The tests are tables of cases run in a loop,
 * each case labelled by name in its failure messages. Output is caught with CoutCapture and
 * compared line by line where the messages matter.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "ModelsTestSupport.h"
#include "geometry/MaterialBase.h"
#include "geometry/Shape.h"
#include "geometry/TriangleTextured.h"
#include "scene/Compound3D.h"
#include "scene/Shape3D.h"
#include "scene/ShapeIndexed3D.h"

namespace velmur::test {
namespace {

// Printed just before the face ill-formed error when a corner has the wrong number of slashes.
const char* kConsistency =
    "[ERROR] face index definition not consistent with OBJ specification on v/vt/vn or v//vn";

// Five points of the plane z = 0; the unknown entry (absent or out of range) reads as zero.
const Vector4D kPoint[] = {Vector4D(),           Vector4D(0, 0, 0, 1), Vector4D(1, 0, 0, 1),
                           Vector4D(1, 1, 0, 1), Vector4D(0, 1, 0, 1), Vector4D(0.5f, 1.5f, 0, 1)};
// The shapecenter command keeps the points where the file puts them, so triangle corners compare
// equal to kPoint; without it the loader would lift the lowest point to y 0.
const char* kPlanePoints = "# shapecenter\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nv 0.5 1.5 0\n";

// Downcasts to a plain shape object and returns its shape; the null check is recorded as a test
// failure.
const Shape& shapeOf(IObject3D* object) {
    auto* shapeObject = dynamic_cast<Shape3D*>(object);
    EXPECT_NE(shapeObject, nullptr);
    return *shapeObject->shape;
}

// Faces become fans around their first corner: the pentagon 1 2 3 5 4 yields (1,2,3), (1,3,5),
// (1,5,4). Index 9 is past the five points and negative indices are not resolved from the end, so
// both read as the zero point kPoint[0].
TEST_F(LoaderTest, FacesBecomeFansOfTrianglesWhateverTheCornerForm) {
    struct Case {
        const char* name;
        const char* lines;
        std::vector<std::vector<int>> triangles;  // point numbers of kPoint, in order
        Vector4D normal;                          // of every corner
        bool textured;
    };
    // Corners without a normal index still get a normal pointer, which holds the default vector.
    const Vector4D none;
    const Vector4D up(0, 0, 1, 1);
    const Case cases[] = {
        {"points only", "f 1 2 3\n", {{1, 2, 3}}, none, false},
        {"point and normal", "vn 0 0 1\nf 1//1 2//1 3//1\n", {{1, 2, 3}}, up, false},
        {"point, uv and normal",
         "vt 0.25 0.75\nvn 0 0 1\nf 1/1/1 2/1/1 3/1/1\n",
         {{1, 2, 3}},
         up,
         true},
        {"quad", "f 1 2 3 4\n", {{1, 2, 3}, {1, 3, 4}}, none, false},
        {"pentagon", "f 1 2 3 5 4\n", {{1, 2, 3}, {1, 3, 5}, {1, 5, 4}}, none, false},
        {"extra spaces and a Windows line end", "f  1 2 3 \r\n", {{1, 2, 3}}, none, false},
        {"index beyond the file", "f 1 2 9\n", {{1, 2, 0}}, none, false},
        {"relative indices", "f 1 2 3\nf -1 -2 -3\n", {{1, 2, 3}, {0, 0, 0}}, none, false},
    };
    for (const Case& c : cases) {
        // Resets the loader before each case so no points or shapes carry over.
        fresh();
        CoutCapture quiet;
        ASSERT_TRUE(read(std::string(kPlanePoints) + c.lines)) << "case " << c.name;
        const Shape& shape = shapeOf(object);
        ASSERT_EQ(shape.triangles.size(), c.triangles.size()) << "case " << c.name;
        // Walks the loaded triangles in order alongside the expected list.
        auto t = shape.triangles.begin();
        for (const auto& expected : c.triangles) {
            for (int j = 0; j < 3; ++j) {
                EXPECT_EQ(*(*t)->points[j], kPoint[expected[j]]) << "case " << c.name;
                ASSERT_NE((*t)->normals[j], nullptr) << "case " << c.name;
                EXPECT_EQ(*(*t)->normals[j], c.normal) << "case " << c.name;
            }
            auto* textured = dynamic_cast<TriangleTextured*>(*t);
            EXPECT_EQ(textured != nullptr, c.textured) << "case " << c.name;
            if (textured != nullptr) {
                // Every corner of the textured case uses the one uv entry, so the first corner's
                // coordinates stand for all of them.
                EXPECT_EQ(*textured->mapCoords[0], Vector4D(0.25f, 0.75f, 0, 1))
                    << "case " << c.name;
            }
            EXPECT_EQ((*t)->material, nullptr) << "case " << c.name;
            ++t;
        }
    }
}

// No reset runs between cases, so each case also shows that a failed load leaves no objects,
// compound or current shape behind. Loads whose faces were all dropped, or whose last group is
// empty, fail as an empty model, and an error after two complete groups discards them too.
TEST_F(LoaderTest, BadInputFailsWithItsMessageAndKeepsNothing) {
    struct Case {
        const char* name;
        std::string obj;
        std::vector<std::string> lines;
    };
    // The cube's points give the faces indices to refer to.
    const std::string cube = kCubePoints;
    const Case cases[] = {
        {"corner with one slash",
         cube + "f 1/1 2/1 3/1\n",
         {kConsistency, "[ERROR] face ill-formed"}},
        {"corner with three slashes",
         cube + "f 1/1/1/1 2 3\n",
         {kConsistency, "[ERROR] face ill-formed"}},
        {"point with two values", "v 1 2\n", {"[ERROR] point ill-formed"}},
        {"point that is not finite", "v 1 nan 0\n", {"[ERROR] point ill-formed"}},
        {"point too large for a float", "v 1 1e999 0\n", {"[ERROR] point ill-formed"}},
        {"normal with one value", "vn 1\n", {"[ERROR] normal ill-formed"}},
        {"uv with one value", "vt 0.5\n", {"[ERROR] UV ill-formed"}},
        {"empty file", "", {"[ERROR] model is empty"}},
        {"group without faces", "o a\n", {"[ERROR] model is empty"}},
        {"face of two corners", cube + "f 1 2\n", {"[ERROR] model is empty"}},
        {"last group empty", cube + "o a\nf 1 2 3\no b\n", {"[ERROR] model is empty"}},
        {"error after two groups",
         cube + "o a\nf 1 2 3\no b\nf 1 3 4\nv 1\n",
         {"[ERROR] point ill-formed"}},
        {"binary bytes", std::string("\x01\xff\0f\x80 1 2", 9), {"[ERROR] model is empty"}},
    };
    for (const Case& c : cases) {
        CoutCapture cap;
        EXPECT_FALSE(read(c.obj)) << "case " << c.name;
        EXPECT_EQ(cap.lines(), c.lines) << "case " << c.name;
        EXPECT_TRUE(loader->objects.empty()) << "case " << c.name;
        EXPECT_EQ(loader->compoundObject, nullptr) << "case " << c.name;
        EXPECT_EQ(loader->currentShapeObject, nullptr) << "case " << c.name;
    }
}

TEST_F(LoaderTest, MissingFilesAreNamedInTheError) {
    // A model that is a directory, with a named pipe for its material library.
    ASSERT_EQ(mkdir((directory + "folder.obj").c_str(), 0700), 0);
    ASSERT_EQ(mkfifo((directory + "folder.mtl").c_str(), 0600), 0);
    struct Case {
        const char* name;
        const char* descriptor;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"missing model",
         "missing.obj",
         {"[ERROR] file for model not found: " + directory + "missing.mtl",
          "[ERROR] file for model not found: " + directory + "missing.obj"}},
        {"no file name", "", {"[ERROR] file for model not found: " + directory}},
        {"neither of them regular files",
         "folder.obj",
         {"[ERROR] " + directory + "folder.mtl is not a regular file: it is a named pipe",
          "[ERROR] " + directory + "folder.obj is not a regular file: it is a directory"}},
    };
    for (const Case& c : cases) {
        std::istringstream descriptor(c.descriptor);
        CoutCapture cap;
        // A read that blocks ends the test program rather than hanging it.
        alarm(20);
        EXPECT_FALSE(loader->load(descriptor)) << "case " << c.name;
        alarm(0);
        EXPECT_EQ(cap.lines(), c.lines) << "case " << c.name;
    }
}

// Only o lines and material switches after faces split the model into components; a single shape
// is an indexed shape object, not a compound.
TEST_F(LoaderTest, GroupsBecomeComponentsOfACompound) {
    struct Case {
        const char* name;
        const char* lines;
        bool compound;
        size_t parts;  // components of the compound, or triangles of the single shape
        int emptyWarnings;
    };
    const Case cases[] = {
        {"one group", "o a\nf 1 2 3\nf 1 3 4\n", false, 2, 0},
        {"faces without a group", "f 1 2 3\n", false, 1, 0},
        {"two groups", "o a\nf 1 2 3\no b\nf 1 3 4\n", true, 2, 0},
        {"g only starts the first shape", "g a\nf 1 2 3\ng b\nf 1 3 4\n", false, 2, 0},
        {"two o lines in a row", "o a\no b\nf 1 2 3\n", false, 1, 1},
        {"material switch after faces", "f 1 2 3\nusemtl x\nf 1 3 4\nusemtl y\nf 1 2 4\n", true, 3,
         0},
    };
    for (const Case& c : cases) {
        fresh();
        CoutCapture cap;
        ASSERT_TRUE(read(std::string(kCubePoints) + c.lines)) << "case " << c.name;
        EXPECT_EQ(compound, c.compound) << "case " << c.name;
        if (c.compound) {
            auto* assembly = dynamic_cast<Compound3D*>(object);
            ASSERT_NE(assembly, nullptr) << "case " << c.name;
            EXPECT_EQ(assembly->components.size(), c.parts) << "case " << c.name;
        } else {
            EXPECT_NE(dynamic_cast<ShapeIndexed3D*>(object), nullptr) << "case " << c.name;
            EXPECT_EQ(shapeOf(object).triangles.size(), c.parts) << "case " << c.name;
        }
        int warnings = 0;
        // Counts only the exact empty-shape warning lines.
        for (const std::string& line : cap.lines())
            warnings += line ==
                        "[Warning] At load OBJ Format, attempt to create new shape when "
                        "previous shape is kept empty !";
        EXPECT_EQ(warnings, c.emptyWarnings) << "case " << c.name;
        bool again = true;
        // The object was already handed out by read, so a second feed returns null.
        EXPECT_EQ(loader->feedObject(again), nullptr) << "case " << c.name;
    }
}

// "# shapecenter" (with its space) keeps the written heights, so the lowest y stays -2; without it
// the lowest point is lifted to 0. "# doublesided" clears simpleSide only once a shape exists;
// before any group, or without the space, it is ignored like a plain comment.
TEST_F(LoaderTest, CommandLinesControlPlacementAndCulling) {
    struct Case {
        const char* name;
        const char* before;  // before the first group
        const char* after;   // after it
        float lowestY;
        bool simpleSide;
    };
    const Case cases[] = {
        {"no command", "", "", 0.0f, true},
        {"shapecenter", "# shapecenter\n", "", -2.0f, true},
        {"shapecenter without the space", "#shapecenter\n", "", 0.0f, true},
        {"doublesided", "", "# doublesided\n", 0.0f, false},
        {"doublesided without the space", "", "#doublesided\n", 0.0f, true},
        {"doublesided before any shape", "# doublesided\n", "", 0.0f, true},
        {"comment", "# a comment\n", "# shapes follow\n", 0.0f, true},
    };
    for (const Case& c : cases) {
        fresh();
        // The first point sits at y -2, the lowest of the triangle.
        const std::string obj =
            std::string(c.before) + "v 0 -2 0\nv 1 0 0\nv 0 1 0\no a\n" + c.after + "f 1 2 3\n";
        CoutCapture quiet;
        ASSERT_TRUE(read(obj)) << "case " << c.name;
        Vector4D lowest;
        ASSERT_TRUE(object->getMinPointY(lowest)) << "case " << c.name;
        EXPECT_FLOAT_EQ(lowest.y, c.lowestY) << "case " << c.name;
        EXPECT_EQ(object->simpleSide, c.simpleSide) << "case " << c.name;
    }
}

// A failing material line prints its warnings and reading continues with the next line. A nameless
// newmtl still lets the following newmtl b be created, and a repeated name keeps one material.
// #mapmaterial alone creates no material, and uvMode stays false throughout.
TEST_F(LoaderTest, MaterialFileFailuresAreReportedAndReadingGoesOn) {
    struct Case {
        const char* name;
        const char* mtl;
        std::vector<std::string> lines;
        size_t materials;
    };
    const Case cases[] = {
        {"other keywords", "newmtl a\nKd 1 0 0\nNs 10\n\n   \n", {}, 1},
        {"newmtl without a name", "newmtl\nnewmtl b\n", {"[Warning] Material creation failed!"}, 1},
        {"newmtl twice",
         "newmtl a\nnewmtl a\n",
         {"[Warning] Material [a] already exists cannot be recreated ! It is now the current "
          "applicable material"},
         1},
        {"map_Kd before any material",
         "map_Kd wood.png\nnewmtl a\n",
         {"[Warning] mapping is not applicable to no material!",
          "[Warning] Material UV mapping failed!"},
         1},
        {"map_Kd without an image",
         "newmtl a\nmap_Kd\n",
         {"[Warning] mapping is not applicable with no image name!",
          "[Warning] Material UV mapping failed!"},
         1},
        {"mapmaterial to a program that cannot be had",
         "#mapmaterial a Wood\n",
         {"[ERROR] ShaderProgram does not exist !", "[Warning] Material mapping failed!"},
         0},
        {"mapmaterial without a program",
         "#mapmaterial a\n",
         {"[Warning] Material mapping failed!"},
         0},
    };
    for (const Case& c : cases) {
        // Clears the materials of the previous case so the counts are per case.
        loader->cleanMaterials();
        CoutCapture cap;
        loader->loadMaterials(write("model.mtl", c.mtl));
        EXPECT_EQ(cap.lines(), c.lines) << "case " << c.name;
        EXPECT_EQ(loader->materials.size(), c.materials) << "case " << c.name;
        EXPECT_FALSE(loader->uvMode) << "case " << c.name;
    }
}

// The texture directory is the fixture's, where no none.png exists, so the image load fails but
// material a stays registered with no texture.
TEST_F(LoaderTest, TextureThatCannotBeLoadedLeavesTheMaterialUntextured) {
    TextureManager::getInstance()->setPath(directory);
    CoutCapture cap;
    loader->loadMaterials(write("model.mtl", "newmtl a\nmap_Kd none.png\n"));
    const std::vector<std::string> lines = cap.lines();
    // At least three lines are needed before the second-to-last one is indexed.
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "[Warning] basic applicable mapping shader is missing!");
    // The texture is named by the image file without its extension.
    EXPECT_TRUE(cap.contains("[ERROR] Texture not loaded: none\n"));
    EXPECT_EQ(lines[lines.size() - 2], "[Warning] in loading material, Texture is missing!");
    EXPECT_EQ(lines.back(), "[Warning] Material UV mapping failed!");
    ASSERT_EQ(loader->materials.count("a"), 1u);
    EXPECT_EQ(loader->materials["a"]->getTexture(), nullptr);
    EXPECT_FALSE(loader->uvMode);
}

// Points are numbered from 1 as in the file, and a corner without a uv index prints it as -1.
TEST_F(LoaderTest, VerboseLoadWritesEntriesAndCorners) {
    loader->verbose = true;
    CoutCapture cap;
    ASSERT_TRUE(read("v 1 2.5 3\nv 0 0 0\nv 1 0 0\nvn 0 0 1\nf 1//1 2//1 3//1\n"));
    EXPECT_TRUE(cap.contains("[1] x: 1 y: 2.5 z: 3\n"));
    EXPECT_TRUE(cap.contains("v: 2 vt: -1 vn: 1\n"));
    EXPECT_TRUE(cap.contains("[information] shape created in face building\n"));
}

// The call returns whether it cut anything, and cuts only at the last dot: "my.crate.png" keeps
// "my.crate", ".png" becomes empty, and a name without a dot stays as it is.
TEST(LoaderFormatOBJ, RemoveExtensionCutsAtTheLastDot) {
    struct Case {
        const char* name;
        bool cut;
        const char* result;
    };
    const Case cases[] = {{"crate.png", true, "crate"},
                          {"my.crate.png", true, "my.crate"},
                          {"crate", false, "crate"},
                          {".png", true, ""}};
    for (const Case& c : cases) {
        std::string name = c.name;
        EXPECT_EQ(LoaderFormatOBJ::removeExtensionForFileName(name), c.cut) << "case " << c.name;
        EXPECT_EQ(name, c.result) << "case " << c.name;
    }
}

}  // namespace
}  // namespace velmur::test
