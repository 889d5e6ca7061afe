/*
 * Tests of Shape3D that need no GL context. They cover limits taken from the mesh, picking a ray
 * through the object's matrix, moving the lowest point to the origin, draining one material's
 * triangles from another mesh, copying, clearing, creation through the factory manager, and the
 * text form of save and load. The storage tests use a ProgramRegistry so that a load can find its
 * program by name. Load failures are checked through the last lines printed and by the object
 * keeping its previous mesh.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/FactoryManager.h"
#include "geometry/Material.h"
#include "geometry/TriangleTextured.h"
#include "render/GLBaseStructure.h"
#include "scene/SceneTestSupport.h"
#include "scene/Shape3D.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

// A new unit cube spanning 0..1 on each axis. The caller takes ownership.
Shape* unitCube() { return Shape::generateCube(); }

TEST(Shape3DTest, TakesItsLimitsFromTheMesh) {
    Shape3D empty;
    EXPECT_EQ(empty.shape, nullptr);
    EXPECT_EQ(empty.name, "DEFAULT");

    Shape* cube = unitCube();
    cube->transform(translation(2, 3, 4));
    Shape3D object(cube);
    EXPECT_EQ(object.shape, cube);
    // The cube moved by (2, 3, 4) spans 2..3, 3..4 and 4..5. Its world limit is also (3, 4, 5)
    // before any matrix is set.
    EXPECT_TRUE(vectorNear(object.limitMin, P(2, 3, 4)));
    EXPECT_TRUE(vectorNear(object.worldLimitMax, P(3, 4, 5)));

    // setShape recomputes the limits: the quad spans x -1..5 and y -2..6 in the plane z 7.
    object.setShape(quadShape(-1, -2, 5, 6, 7));
    EXPECT_TRUE(vectorNear(object.limitMin, P(-1, -2, 7)));
    EXPECT_TRUE(vectorNear(object.limitMax, P(5, 6, 7)));
    // The mesh it already holds is kept, not freed.
    object.setShape(object.shape);
    EXPECT_EQ(object.shape->triangles.size(), 2u);
    object.releaseShape();
    EXPECT_EQ(object.shape, nullptr);
}

// The ray is carried into object space through the inverse of the object's matrix and tested
// against the mesh. The triangle hit is answered in world space.
TEST(Shape3DTest, PicksInObjectSpaceAndAnswersInWorldSpace) {
    struct Case {
        const char* name;
        Matrix4D matrix;
        Vector4D origin, direction;
        bool hit;
        Vector4D center;  // of the face hit, in world space
    } cases[] = {
        {"translated", translation(10, 0, 0), P(10.5f, 0.25f, 5), D(0, 0, -1), true,
         P(10.5f, 0.5f, 1)},
        {"translated, from below", translation(10, 0, 0), P(10.25f, -5, 0.5f), D(0, 1, 0), true,
         P(10.5f, 0, 0.5f)},
        {"turned a quarter about y", Matrix4D::getRy(1.5707964f), P(0.5f, 0.5f, 5), D(0, 0, -1),
         true, P(0.5f, 0.5f, 0)},
        {"missed", translation(10, 0, 0), P(0.5f, 0.5f, 5), D(0, 0, -1), false, P(0, 0, 0)},
    };
    // Each case's object is the unit cube moved by its matrix. Translated by 10 in x, the cube
    // spans x 10..11, so a ray down -z at x 10.5 meets the top face z = 1, whose centre is (10.5,
    // 0.5, 1). The same ray at x 0.5 misses.
    for (const Case& c : cases) {
        Shape3D object(unitCube());
        *object.getMatrixObjectChange() = c.matrix;
        object.changeMatrixObject();
        Triangle out;
        ASSERT_EQ(object.getIntersectingLine(c.origin, c.direction, out), c.hit)
            << "case " << c.name;
        if (!c.hit) continue;
        // Which of the face's two triangles is hit depends on the point; their centroids
        // differ, so the face is checked through the plane and the box of its corners.
        Vector4D low, high;
        out.getLimits(low, high);
        // w is set to 1 so that the average of the corners compares as a point with the case's
        // centre.
        Vector4D middle = (low + high) * 0.5f;
        middle.w = 1;
        EXPECT_TRUE(vectorNear(middle, c.center, 1e-4f)) << "case " << c.name;
    }
}

// Matrix4D() serves as a matrix that cannot be inverted, so picking fails with one error line. An
// object without a mesh also picks nothing.
TEST(Shape3DTest, SingularMatrixOrMissingMeshPicksNothing) {
    Shape3D object(unitCube());
    *object.getMatrixObjectChange() = Matrix4D();
    Triangle out;
    {
        CoutCapture capture;
        EXPECT_FALSE(object.getIntersectingLine(P(0.5f, 0.5f, 5), D(0, 0, -1), out));
        EXPECT_EQ(capture.lines(),
                  std::vector<std::string>{"[Error] shape3D Matrix not invertible ?"});
    }
    Shape3D empty;
    EXPECT_FALSE(empty.getIntersectingLine(P(0.5f, 0.5f, 5), D(0, 0, -1), out));
}

TEST(Shape3DTest, SetToMinPointYBringsTheLowestPointToTheOrigin) {
    Shape* cube = unitCube();
    cube->transform(translation(2, 3, 4));
    Shape3D object(cube);
    Vector4D low;
    // Of the cube's corners at y = 3, the one returned here is the minimum corner, (2, 3, 4).
    ASSERT_TRUE(object.getMinPointY(low));
    EXPECT_TRUE(vectorNear(low, P(2, 3, 4)));
    // The mesh is moved so that this point goes to the origin, leaving the cube at 0..1 on each
    // axis.
    object.setToMinPointY();
    object.updateLimits();
    EXPECT_TRUE(vectorNear(object.limitMin, P(0, 0, 0)));
    EXPECT_TRUE(vectorNear(object.limitMax, P(1, 1, 1)));

    Shape3D empty;
    EXPECT_FALSE(empty.getMinPointY(low));
    // Called without a mesh only to show that it returns.
    empty.setToMinPointY();
}

// The source holds stone at z 0 and z 2 and wood at z 1, two triangles per quad. Draining stone
// replaces the object's own quad with the four stone triangles and leaves the two wood triangles
// in the source. The limits come from the drained triangles: z 0..2.
TEST(Shape3DTest, DrainKeepsTheTrianglesOfOneMaterial) {
    Material stone("stone"), wood("wood");
    Shape source;
    addQuad(source, 0, 0, 1, 1, 0, &stone);
    addQuad(source, 0, 0, 1, 1, 1, &wood);
    addQuad(source, 0, 0, 1, 1, 2, &stone);
    Shape3D object(quadShape(5, 5, 6, 6));
    object.drainShapeOfMaterial(&source, &stone);
    ASSERT_EQ(object.shape->triangles.size(), 4u);
    for (const Triangle* t : object.shape->triangles) EXPECT_EQ(t->material, &stone);
    ASSERT_EQ(source.triangles.size(), 2u);
    for (const Triangle* t : source.triangles) EXPECT_EQ(t->material, &wood);
    EXPECT_TRUE(vectorNear(object.limitMin, P(0, 0, 0)));
    EXPECT_TRUE(vectorNear(object.limitMax, P(1, 1, 2)));
}

TEST(Shape3DTest, CopyOwnsItsMeshAndKeepsTexturedFacesTextured) {
    const Vector4D uv0(0, 0, 0, 0), uv1(1, 0, 0, 0), uv2(1, 1, 0, 0), uv3(0, 1, 0, 0);
    auto* mesh = new Shape();
    TriangleTextured::addShapeQuad(mesh, P(0, 0, 0), P(1, 0, 0), P(1, 1, 0), P(0, 1, 0), nullptr,
                                   false, nullptr, nullptr, nullptr, nullptr, &uv0, &uv1, &uv2,
                                   &uv3);
    Shape3D source(mesh);
    source.name = "Panel";
    // Set by hand, since make() is not called here and the copy must carry the flag over.
    source.textured = true;

    Shape3D copy(source);
    ASSERT_NE(copy.shape, nullptr);
    // The copy holds its own mesh, equal in value to the source's. Moving the source's mesh below
    // leaves the copy unchanged.
    EXPECT_NE(copy.shape, source.shape);
    EXPECT_EQ(*copy.shape, *source.shape);
    EXPECT_EQ(copy.name, "Panel");
    EXPECT_TRUE(copy.textured);
    // Textured triangles stay TriangleTextured in the copy and keep their mapping coordinates.
    for (const Triangle* t : copy.shape->triangles) {
        auto* textured = dynamic_cast<const TriangleTextured*>(t);
        ASSERT_NE(textured, nullptr);
        EXPECT_NE(textured->mapCoords[2], nullptr);
    }
    source.shape->transform(translation(1, 0, 0));
    EXPECT_NE(*copy.shape, *source.shape);

    // Built through the Object3D overload, the copy takes neither the source's mesh nor its name
    // Panel.
    Shape3D fromObject(static_cast<const Object3D&>(source));
    EXPECT_EQ(fromObject.shape, nullptr);
    EXPECT_EQ(fromObject.name, "DEFAULT");
}

TEST(Shape3DTest, ClearForgetsMeshAndTexture) {
    Shape3D object(unitCube());
    object.textured = true;
    EXPECT_TRUE(object.clear());
    EXPECT_EQ(object.shape, nullptr);
    EXPECT_FALSE(object.textured);
    // Nothing to build from, and nothing built.
    EXPECT_FALSE(object.make());
    EXPECT_EQ(object.structure->getIndexCount(), 0);
    EXPECT_EQ(object.structure->getVertexArrayName(), 0u);
}

TEST(Shape3DTest, FactoryCreatesAndCopiesByClassName) {
    FactoryManager* factories = FactoryManager::getInstance();
    // Created by class name as a default Shape3D. The test owns it through unique_ptr.
    std::unique_ptr<ISerializable> created(factories->createObject("Shape3D"));
    auto* object = dynamic_cast<Shape3D*>(created.get());
    ASSERT_NE(object, nullptr);
    EXPECT_STREQ(object->getInstanceClassName(), "Shape3D");
    EXPECT_EQ(object->name, "DEFAULT");

    object->setShape(unitCube());
    object->name = "Crate";
    // Given an object, createObject returns a copy of the same class with its name and an equal
    // mesh.
    std::unique_ptr<ISerializable> copied(factories->createObject(*object));
    auto* copy = dynamic_cast<Shape3D*>(copied.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->name, "Crate");
    EXPECT_EQ(*copy->shape, *object->shape);
    // createCopy returns null for an object that is not a Shape3D, such as a plain Triangle.
    EXPECT_EQ(Shape3D::createCopy(Triangle()), nullptr);
}

class Shape3DStorageTest : public ::testing::Test {
protected:
    // A saved crate, its class name line taken off as the container does.
    std::string savedCrate() {
        Shape3D crate(unitCube());
        crate.name = "Crate";
        // A type, a program and a translated matrix are set, so the saved block holds values that
        // differ from the defaults and can be checked after loading.
        crate.elementType = 2;
        // The program is registered by name so that load() can find it again.
        crate.setShaderProgram(registry.program);
        *crate.getMatrixObjectChange() = translation(0, 1, 0);
        return savedText(crate).substr(std::string("Shape3D\n").size());
    }

    // One registry, and so one manager, lives for each whole test and ends with it.
    ProgramRegistry registry;
};

TEST_F(Shape3DStorageTest, LoadsWhatItSavedAndReplacesItsMesh) {
    const std::string text = savedCrate();
    // The object starts with a different mesh, the quad 0..9, to show that load() replaces it.
    Shape3D loaded(quadShape(0, 0, 9, 9));
    std::istringstream in(text);
    ASSERT_TRUE(loaded.load(in));
    EXPECT_EQ(loaded.name, "Crate");
    EXPECT_EQ(loaded.elementType, 2);
    EXPECT_EQ(loaded.shaderProgram, registry.program);
    EXPECT_EQ(*loaded.shape, *std::unique_ptr<Shape>(unitCube()));
    // Saving the loaded object gives back the same text, class line included.
    EXPECT_EQ(savedText(loaded), "Shape3D\n" + text);
}

TEST_F(Shape3DStorageTest, SavingWithoutMeshFails) {
    Shape3D object;
    object.setShaderProgram(registry.program);
    std::ostringstream out;
    CoutCapture capture;
    EXPECT_FALSE(object.save(out));
    EXPECT_EQ(capture.lines(), std::vector<std::string>{"[ERROR] Shape3D without shape not saved"});
    EXPECT_EQ(out.str(), "") << "a refused object writes no part of its record";
}

TEST_F(Shape3DStorageTest, BadFormsFailWithTheirMessageAndKeepTheMesh) {
    const std::string text = savedCrate();
    // The fields before the name form the block. The mesh starts six characters after the name's
    // position, past "Crate\n".
    const size_t nameAt = text.find("Crate\n");
    const std::string block = text.substr(0, nameAt);
    const std::string mesh = text.substr(nameAt + 6);  // "Shape\n12\nTriangle..."
    // Each case is the saved crate cut short or altered: stopped before the name, stopped after
    // the name, the mesh class replaced by another class, a count that is not a number, half a
    // mesh, or only the first eight characters.
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lastLines;
    } cases[] = {
        {"no name", block, {"[ERROR] loading Shape3D - stream for Name"}},
        {"no mesh class", block + "Crate\n", {"[ERROR] loading Shape3D - stream for className"}},
        {"a triangle for the mesh",
         block + "Crate\nTriangle\n0\n",
         {"[ERROR] inconsistency for class in load shape inside shape3D"}},
        {"an indexed mesh",
         block + "Crate\nShapeIndexed\n0\n",
         {"[ERROR] inconsistency for class in load shape inside shape3D"}},
        {"count is a word",
         block + "Crate\nShape\ntwelve\n",
         {"[ERROR] Loading Shape - 2 ", "[ERROR] load shape failed inside shape3D"}},
        {"truncated mesh",
         block + "Crate\n" + mesh.substr(0, mesh.size() / 2),
         {"[ERROR] load shape failed inside shape3D"}},
        {"matrix truncated", block.substr(0, 8), {"[ERROR]2"}},
    };
    for (const Case& c : cases) {
        Shape3D object(quadShape(0, 0, 9, 9));
        std::istringstream in(c.text);
        CoutCapture capture;
        EXPECT_FALSE(object.load(in)) << "case " << c.name;
        const std::vector<std::string> lines = capture.lines();
        ASSERT_GE(lines.size(), c.lastLines.size()) << "case " << c.name;
        // Only the trailing lines are compared. Lines printed before them are not checked.
        EXPECT_EQ(std::vector<std::string>(lines.end() - c.lastLines.size(), lines.end()),
                  c.lastLines)
            << "case " << c.name;
        // After every failure the previous mesh remains: the two triangles of the 0..9 quad.
        ASSERT_NE(object.shape, nullptr) << "case " << c.name;
        EXPECT_EQ(object.shape->triangles.size(), 2u) << "case " << c.name;
    }
}

}  // namespace
}  // namespace velmur::test
