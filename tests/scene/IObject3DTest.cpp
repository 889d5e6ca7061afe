/*
 * These tests check IObject3D: a transform matrix that is either owned or linked, local limits,
 * world limits derived from the two, and a bounding mesh used for line tests. A move is made by
 * writing through getMatrixObjectChange and then calling changeMatrixObject. That call updates the
 * world limits at once and sets matrixChanged. The next line test rebuilds the mesh from the
 * matrix and clears the flag. The text record holds the class name, the element type and the
 * sixteen matrix values row by row, and load reads it back starting after the class name.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Triangle.h"
#include "scene/IObject3D.h"
#include "scene/SceneTestSupport.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

// A fresh object has an owned identity matrix, local and world limits from (0,0,0) to (1,1,1),
// element type 1 and made set to false. It answers make with true and answers reduceDetail and
// getIntersectingLine with false.
TEST(IObject3DTest, StartsAsAnUnmadeVisibleUnitBoxWithAnOwnedIdentity) {
    IObject3D object;
    ASSERT_NE(object.matrixObject, nullptr);
    EXPECT_TRUE(matrixNear(*object.matrixObject, Matrix4D::getI4()));
    EXPECT_TRUE(object.matrixOwned);
    EXPECT_TRUE(object.matrixChanged);
    EXPECT_TRUE(object.visible && object.cullable && object.pickable && object.simpleSide);
    EXPECT_EQ(object.elementType, 1);
    EXPECT_FALSE(object.isMade());
    EXPECT_TRUE(vectorNear(object.limitMin, P(0, 0, 0)));
    EXPECT_TRUE(vectorNear(object.worldLimitMax, P(1, 1, 1)));
    // The hooks a plain object answers itself.
    EXPECT_TRUE(object.make());
    EXPECT_FALSE(object.reduceDetail(0.5f));
    Triangle out;
    EXPECT_FALSE(object.getIntersectingLine(P(0.5f, 0.5f, 5), D(0, 0, -1), out));
}

TEST(IObject3DTest, LineTestAgainstTheBoundingMesh) {
    struct Case {
        const char* name;
        Matrix4D matrix;
        Vector4D origin, direction;
        bool hit;
    } cases[] = {
        {"through the top and bottom faces", Matrix4D::getI4(), P(0.5f, 0.5f, 5), D(0, 0, -1),
         true},
        {"horizontal, meets the diagonal sections", Matrix4D::getI4(), P(5, 0.25f, 0.5f),
         D(-1, 0, 0), true},
        {"beside the box", Matrix4D::getI4(), P(5, 5, 5), D(0, 0, -1), false},
        {"the moved box", translation(10, 0, 0), P(10.5f, 0.5f, 5), D(0, 0, -1), true},
        {"where the box was before it moved", translation(10, 0, 0), P(0.5f, 0.5f, 5), D(0, 0, -1),
         false},
    };
    // Each case moves a fresh unit box by its matrix and then casts the line. The last case shows
    // that the mesh moves with the matrix and does not stay at the origin.
    for (const Case& c : cases) {
        IObject3D object;
        *object.getMatrixObjectChange() = c.matrix;
        object.changeMatrixObject();
        EXPECT_EQ(object.isIntersectingBoundariesLine(c.origin, c.direction), c.hit)
            << "case " << c.name;
    }
}

TEST(IObject3DTest, WorldLimitsFollowAMoveAtOnceAndTheBoundingMeshAtTheNextTest) {
    IObject3D object;
    EXPECT_TRUE(object.isIntersectingBoundariesLine(P(0.5f, 0.5f, 5), D(0, 0, -1)));
    // The first line test rebuilds the mesh and uses up the change flag.
    EXPECT_FALSE(object.matrixChanged);

    object.getMatrixObjectChange()->translate3D(D(10, 0, 0));
    object.changeMatrixObject();
    // A translation by (10, 0, 0) moves the unit box's world limits to run from (10,0,0) to
    // (11,1,1) as soon as changeMatrixObject is called, while the mesh still waits for the next
    // line test.
    EXPECT_TRUE(vectorNear(object.worldLimitMin, P(10, 0, 0)));
    EXPECT_TRUE(vectorNear(object.worldLimitMax, P(11, 1, 1)));
    EXPECT_TRUE(object.matrixChanged);

    for (int attempt = 0; attempt < 3; ++attempt) {
        EXPECT_FALSE(object.isIntersectingBoundariesLine(P(0.5f, 0.5f, 5), D(0, 0, -1)));
        EXPECT_TRUE(object.isIntersectingBoundariesLine(P(10.5f, 0.5f, 5), D(0, 0, -1)));
        // The count stays at 8 on every attempt, so a rebuild replaces the triangles and does not
        // add to them.
        EXPECT_EQ(object.boundingShape.triangles.size(), 8u) << "attempt " << attempt;
    }
}

// A linked matrix outlives the object and is not deleted by it, even when the same pointer is
// linked twice. Handing over the owned pointer the object already holds must not free that pointer
// first. The result (2,1,1) is the unit box maximum moved by 1 along x.
TEST(IObject3DTest, LinkedMatrixStaysWithItsOwnerAndOwnedOneGoesWithTheObject) {
    Matrix4D shared = translation(0, 3, 0);
    {
        IObject3D object;
        object.setMatriceObjectLinked(&shared);
        EXPECT_FALSE(object.matrixOwned);
        EXPECT_TRUE(vectorNear(object.worldLimitMin, P(0, 3, 0)));
        // Storing the matrix already held must keep it alive.
        object.setMatriceObjectLinked(&shared);
    }
    EXPECT_TRUE(matrixNear(shared, translation(0, 3, 0)));

    IObject3D object;
    object.setMatriceObjectOwned(new Matrix4D(translation(1, 0, 0)));
    object.setMatriceObjectOwned(object.matrixObject);
    EXPECT_TRUE(object.matrixOwned);
    EXPECT_TRUE(vectorNear(object.worldLimitMax, P(2, 1, 1)));
}

// A released matrix reads as the identity rather than crashing the operations that use it.
TEST(IObject3DTest, WithoutMatrixTheObjectStandsAtTheOrigin) {
    IObject3D object;
    object.releaseMatrixObject();
    EXPECT_EQ(object.matrixObject, nullptr);
    object.changeMatrixObject();
    EXPECT_TRUE(vectorNear(object.worldLimitMax, P(1, 1, 1)));
    EXPECT_TRUE(object.isIntersectingBoundariesLine(P(0.5f, 0.5f, 5), D(0, 0, -1)));
    IObject3D copy(object);
    EXPECT_TRUE(matrixNear(*copy.matrixObject, Matrix4D::getI4()));

    // The class-name line is cut off because load starts reading at the element type. Reading into
    // the object with no matrix gives it a new owned matrix.
    std::istringstream in(savedText(copy).substr(std::string("IObject3D\n").size()));
    EXPECT_TRUE(object.load(in));
    ASSERT_NE(object.matrixObject, nullptr);
    EXPECT_TRUE(object.matrixOwned);
}

// An object supplies itself when its type and the mask share a bit. For example, 1&2 is 0, 1&3 is
// 1 and 4&3 is 0, which gives the counts 0, 1 and 0.
TEST(IObject3DTest, SuppliesItselfWhenItsTypeMeetsTheMask) {
    struct Case {
        int type, mask;
        size_t count;
    } cases[] = {{1, 2, 0}, {1, 3, 1}, {2, 2, 1}, {3, 1, 1}, {4, 3, 0}};
    for (const Case& c : cases) {
        IObject3D object;
        object.elementType = c.type;
        std::list<IObject3D*> elements;
        object.supplyElements(elements, c.mask);
        ASSERT_EQ(elements.size(), c.count) << "case type " << c.type << " mask " << c.mask;
        if (c.count == 1) {
            EXPECT_EQ(elements.front(), &object);
        }
    }
}

// A copy gets its own matrix with the same values, an equal mesh, the same flags and limits, a set
// change flag, no observer and a made flag of false.
TEST(IObject3DTest, CopyOwnsItsMatrixAndMeshButNoObserver) {
    IObject3D source;
    *source.getMatrixObjectChange() = translation(2, 0, 0);
    source.changeMatrixObject();
    source.updateBoundaries();
    source.elementType = 2;
    source.hide();
    source.setSimpleSide(false);
    source.cullable = false;
    source.pickable = false;
    source.limitMax = P(3, 3, 3);
    source.made = true;
    source.getObserver();

    IObject3D copy(source);
    EXPECT_NE(copy.matrixObject, source.matrixObject);
    EXPECT_TRUE(matrixNear(*copy.matrixObject, translation(2, 0, 0)));
    EXPECT_TRUE(copy.matrixOwned);
    EXPECT_EQ(copy.boundingShape, source.boundingShape);
    EXPECT_EQ(copy.elementType, 2);
    EXPECT_FALSE(copy.visible || copy.simpleSide || copy.cullable || copy.pickable);
    EXPECT_TRUE(copy.matrixChanged);
    EXPECT_TRUE(vectorNear(copy.limitMax, P(3, 3, 3)));
    EXPECT_EQ(copy.observer, nullptr);
    EXPECT_FALSE(copy.isMade());

    // A later move of the source must leave the copy where it was.
    source.getMatrixObjectChange()->translate3D(D(0, 1, 0));
    EXPECT_TRUE(matrixNear(*copy.matrixObject, translation(2, 0, 0)));
}

TEST(IObject3DTest, SavesTypeAndMatrixRowByRow) {
    IObject3D object;
    object.elementType = 2;
    *object.getMatrixObjectChange() = translation(10, -2, 0.5f);
    // The translation sits in the last column of each row, and 0.5 is written as "0.5".
    EXPECT_EQ(savedText(object),
              "IObject3D\n2\n"
              "1\n0\n0\n10\n"
              "0\n1\n0\n-2\n"
              "0\n0\n1\n0.5\n"
              "0\n0\n0\n1\n");
}

TEST(IObject3DTest, LoadsWhatItSaved) {
    IObject3D source;
    source.elementType = 2;
    *source.getMatrixObjectChange() = translation(1.25f, 2, 3) * Matrix4D::getRy(0.3f);
    const std::string text = savedText(source);

    std::istringstream in(text);
    std::string className;
    in >> className;
    IObject3D loaded;
    // Clearing the flag first proves that load itself marks the matrix as changed. Saving again
    // must reproduce the text exactly.
    loaded.unchangeMatrixObject();
    EXPECT_TRUE(loaded.load(in));
    EXPECT_EQ(loaded.elementType, 2);
    EXPECT_TRUE(matrixNear(*loaded.matrixObject, *source.matrixObject));
    EXPECT_TRUE(loaded.matrixChanged) << "the bounding mesh must follow the loaded matrix";
    EXPECT_EQ(savedText(loaded), text);
}

// [ERROR]1 appears only when the stream is already failed on entry. [ERROR]2 appears whenever the
// type or the matrix cannot be read, which is why the failed stream prints both lines.
TEST(IObject3DTest, BadTextFailsWithItsErrorLines) {
    struct Case {
        const char* name;
        std::string text;
        bool failedBefore;  // the stream is handed over already failed
        std::vector<std::string> lines;
    } cases[] = {
        {"empty", "", false, {"[ERROR]2"}},
        {"type only", "1\n", false, {"[ERROR]2"}},
        {"truncated matrix", "1\n1\n0\n0\n0\n0\n1\n", false, {"[ERROR]2"}},
        {"word for a number",
         "1\n1\n0\nzero\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n",
         false,
         {"[ERROR]2"}},
        {"failed stream",
         "1\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n0\n0\n0\n0\n1\n",
         true,
         {"[ERROR]1", "[ERROR]2"}},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        if (c.failedBefore) in.setstate(std::ios::failbit);
        IObject3D object;
        CoutCapture capture;
        EXPECT_FALSE(object.load(in)) << "case " << c.name;
        EXPECT_EQ(capture.lines(), c.lines) << "case " << c.name;
    }
}

TEST(IObject3DTest, DumpShowsMatrixAndLocalLimits) {
    IObject3D object;
    object.limitMax = P(2, 3, 4);
    CoutCapture capture;
    object.dump();
    const std::vector<std::string> lines = capture.lines();
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "Object class: IObject3D");
    EXPECT_EQ(lines[2], "Matrix Object :");
    EXPECT_EQ(lines.back(), "Min: " + text(P(0, 0, 0)) + " Max: " + text(P(2, 3, 4)));
    std::ostringstream matrix;
    matrix << Matrix4D::getI4() << std::endl;
    // The matrix printed by its stream operator and an endl must lie directly between the header
    // and the limits line.
    EXPECT_NE(capture.str().find("Matrix Object :\n" + matrix.str() + "Min: "), std::string::npos);
}

}  // namespace
}  // namespace velmur::test
