/*
 * Tests of ShapeIndexed3D that need no GL context. The object holds its mesh both as shape and as
 * shapeIndexed, accepts only indexed meshes, and must clear both pointers together. Copies,
 * creation through the factory, draining by material, detail reduction, saving, refused loads and
 * dump are checked. Most tests start from a unit cube turned into an indexed mesh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/FactoryManager.h"
#include "geometry/Material.h"
#include "geometry/ShapeIndexed.h"
#include "scene/SceneTestSupport.h"
#include "scene/ShapeIndexed3D.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

// The cube's triangles are rebuilt as a ShapeIndexed, and the plain cube is freed on return.
ShapeIndexed* indexedCube() {
    std::unique_ptr<Shape> cube(Shape::generateCube());
    return new ShapeIndexed(*cube, 1.0f);
}

// A flat grid of n x n points.
Shape grid(int n) {
    Shape shape;
    for (int i = 0; i + 1 < n; ++i)
        for (int j = 0; j + 1 < n; ++j) addQuad(shape, i, j, i + 1, j + 1);
    return shape;
}

TEST(ShapeIndexed3DTest, HoldsOnlyIndexedMeshes) {
    ShapeIndexed* cube = indexedCube();
    ShapeIndexed3D object(cube);
    EXPECT_EQ(object.shape, cube);
    EXPECT_EQ(object.shapeIndexed, cube);
    EXPECT_TRUE(vectorNear(object.limitMax, P(1, 1, 1)));

    std::unique_ptr<Shape> plain(quadShape(0, 0, 5, 5));
    // A plain Shape is refused: setShape returns false, and the cube and its limits stay.
    EXPECT_FALSE(object.setShape(plain.get()));
    EXPECT_EQ(object.shape, cube);
    EXPECT_TRUE(vectorNear(object.limitMax, P(1, 1, 1)));

    ShapeIndexed3D none(nullptr);
    EXPECT_EQ(none.shape, nullptr);
    EXPECT_EQ(none.shapeIndexed, nullptr);
}

// Every way of dropping the mesh drops both views of it.
TEST(ShapeIndexed3DTest, RemovingTheMeshLeavesNoIndexedPointerBehind) {
    struct Case {
        const char* name;
        void (*remove)(ShapeIndexed3D&);
    } cases[] = {
        {"setShape(null)", [](ShapeIndexed3D& o) { o.setShape(nullptr); }},
        {"releaseShape", [](ShapeIndexed3D& o) { o.releaseShape(); }},
        {"clear", [](ShapeIndexed3D& o) { o.clear(); }},
    };
    // After each way of removal, both reduceDetail and make must fail, and make prints exactly one
    // error line.
    for (const Case& c : cases) {
        ShapeIndexed3D object(indexedCube());
        c.remove(object);
        EXPECT_EQ(object.shape, nullptr) << "case " << c.name;
        EXPECT_EQ(object.shapeIndexed, nullptr) << "case " << c.name;
        EXPECT_FALSE(object.reduceDetail(0.5f)) << "case " << c.name;
        CoutCapture capture;
        EXPECT_FALSE(object.make()) << "case " << c.name;
        EXPECT_EQ(capture.lines(),
                  std::vector<std::string>{"[Error] shapeIndexed is not defined in ShapeIndexed3D"})
            << "case " << c.name;
    }
}

TEST(ShapeIndexed3DTest, CopyBuildsItsOwnIndexedMesh) {
    ShapeIndexed3D source(indexedCube());
    source.name = "Cube";
    source.elementType = 2;
    ShapeIndexed3D copy(source);
    ASSERT_NE(copy.shapeIndexed, nullptr);
    EXPECT_NE(copy.shapeIndexed, source.shapeIndexed);
    // In the copy both pointers name the same new mesh, a different object from the source's.
    EXPECT_EQ(copy.shape, copy.shapeIndexed);
    EXPECT_EQ(*copy.shape, *source.shape);
    // Eight nodes: the cube's corners, shared by its triangles.
    EXPECT_EQ(copy.shapeIndexed->nodes.size(), 8u);
    EXPECT_EQ(copy.name, "Cube");
    EXPECT_EQ(copy.elementType, 2);

    std::unique_ptr<ISerializable> viaFactory(FactoryManager::getInstance()->createObject(source));
    auto* factoryCopy = dynamic_cast<ShapeIndexed3D*>(viaFactory.get());
    ASSERT_NE(factoryCopy, nullptr);
    EXPECT_EQ(*factoryCopy->shape, *source.shape);

    std::unique_ptr<ISerializable> fresh(
        FactoryManager::getInstance()->createObject("ShapeIndexed3D"));
    ASSERT_NE(dynamic_cast<ShapeIndexed3D*>(fresh.get()), nullptr);
    // Created by class name, the object has no mesh.
    EXPECT_EQ(static_cast<ShapeIndexed3D*>(fresh.get())->shapeIndexed, nullptr);
}

// The drained triangles are not lost: they become the object's new indexed mesh.
TEST(ShapeIndexed3DTest, DrainBuildsAnIndexedMeshOfTheMaterial) {
    Material glass("glass"), iron("iron");
    Shape source;
    addQuad(source, 0, 0, 1, 1, 0, &glass);
    addQuad(source, 1, 0, 2, 1, 0, &glass);
    // The iron quad at z 3 stays in the source as two triangles.
    addQuad(source, 0, 0, 1, 1, 3, &iron);
    ShapeIndexed3D object(indexedCube());
    object.drainShapeOfMaterial(&source, &glass);
    ASSERT_NE(object.shapeIndexed, nullptr);
    EXPECT_EQ(object.shape, object.shapeIndexed);
    EXPECT_EQ(object.shapeIndexed->triangles.size(), 4u);
    EXPECT_EQ(object.shapeIndexed->nodes.size(), 6u) << "the shared edge is indexed once";
    EXPECT_EQ(source.triangles.size(), 2u);
    // The limits come from the two glass quads side by side: x 0..2, y 0..1, z 0.
    EXPECT_TRUE(vectorNear(object.limitMax, P(2, 1, 0)));
}

TEST(ShapeIndexed3DTest, ReducesDetailOfItsMesh) {
    const Shape flat = grid(10);
    ShapeIndexed3D object(new ShapeIndexed(flat, 1.0f));
    // grid(10) gives 10 x 10 points.
    ASSERT_EQ(object.shapeIndexed->nodes.size(), 100u);
    EXPECT_TRUE(object.reduceDetail(0.5f));
    // For a factor of 0.5 the test demands at most half of the 100 nodes.
    EXPECT_LE(object.shapeIndexed->nodes.size(), 50u);
}

// The saved block carries the indexed mesh under its own class name, which a load refuses.
TEST(ShapeIndexed3DTest, SavesButDoesNotLoadItsIndexedMesh) {
    ProgramRegistry registry;
    ShapeIndexed3D object(indexedCube());
    object.setShaderProgram(registry.program);
    const std::string text = savedText(object);
    // rfind with position 0 returns 0 only when the text starts with the class line.
    EXPECT_EQ(text.rfind("ShapeIndexed3D\n", 0), 0u);
    // The mesh follows the default name and is saved under ShapeIndexed.
    EXPECT_NE(text.find("\nDEFAULT\nShapeIndexed\n"), std::string::npos);

    // The class line is taken off before load(), as in the Shape3D storage tests.
    std::istringstream in(text.substr(std::string("ShapeIndexed3D\n").size()));
    ShapeIndexed3D loaded;
    CoutCapture capture;
    EXPECT_FALSE(loaded.load(in));
    EXPECT_EQ(capture.lines(), std::vector<std::string>{
                                   "[ERROR] inconsistency for class in load shape inside shape3D"});
    EXPECT_EQ(loaded.shapeIndexed, nullptr);

    // A block edited to hold a plain mesh reads as far as the mesh, which the object refuses.
    std::string plain = text.substr(std::string("ShapeIndexed3D\n").size());
    // The 14 characters replaced are "\nShapeIndexed\n", swapped for "\nShape\n" so that the mesh
    // reads as a plain Shape.
    plain.replace(plain.find("\nShapeIndexed\n"), 14, "\nShape\n");
    std::istringstream plainIn(plain);
    CoutCapture plainCapture;
    EXPECT_FALSE(loaded.load(plainIn));
    EXPECT_EQ(plainCapture.lines().back(),
              "[ERROR] ShapeIndexed3D does not take a mesh of class Shape");
    // Neither failed load leaves an indexed mesh on the object.
    EXPECT_EQ(loaded.shapeIndexed, nullptr);
}

TEST(ShapeIndexed3DTest, DumpAddsTheMesh) {
    ShapeIndexed3D object(indexedCube());
    CoutCapture capture;
    object.dump();
    EXPECT_TRUE(capture.contains("Matrix Object :"));
    // Besides the object's matrix, dump() prints the mesh: eight points for the cube.
    EXPECT_TRUE(capture.contains("Nbre of points in ShapeIndexed: 8"));
}

}  // namespace
}  // namespace velmur::test
