/*
 * Exercises Compound3D without GL. Each component is joined under a name with its own joint
 * matrix, and the compound's placement times that joint places it, nested compounds included.
 * Tests cover naming and replacement, limits as the union of joint-transformed boxes, and picking
 * the nearest face with and without the component index. They also cover supply by element type,
 * the order of forwarded make, draw, reduceDetail and transform calls, the lowest point, deep
 * copies, and limits and index kept right as single components move. ProbeObject writes each call
 * and its own deletion to a journal so order and ownership can be checked.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "geometry/Triangle.h"
#include "scene/Compound3D.h"
#include "scene/ProbeObject.h"
#include "scene/SceneTestSupport.h"
#include "scene/Shape3D.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

// The generated cube's box is 0 to 1 on each axis, so this one spans x to x + 1 and so on; limits
// are refreshed to match.
Shape3D* cubeAt(float x, float y, float z) {
    auto* object = new Shape3D(Shape::generateCube());
    object->shape->transform(translation(x, y, z));
    object->updateLimits();
    return object;
}

TEST(Compound3DTest, MovingTheCompoundPlacesEveryComponentThroughItsJoint) {
    Compound3D compound;
    auto* near = new IObject3D();
    auto* inner = new Compound3D();
    auto* nested = new IObject3D();
    compound.addJoinedComponent(near, "near");
    compound.addJoinedComponent(inner, "inner");
    inner->addJoinedComponent(nested, "nested");
    *compound.components["near"]->getMatrixObjectChange() = translation(1, 0, 0);
    *compound.components["inner"]->getMatrixObjectChange() = Matrix4D::getRz(0.5f);
    *inner->components["nested"]->getMatrixObjectChange() = translation(0, 2, 0);

    const Matrix4D placement = translation(0, 0, -10) * Matrix4D::getRy(1.0f);
    *compound.getMatrixObjectChange() = placement;
    // Applies the placement through each joint, recursing into the inner compound.
    compound.changeMatrixObject();

    // A world matrix is the placement times the joint's change, with nested joints multiplied
    // outer to inner.
    EXPECT_TRUE(matrixNear(*near->matrixObject, placement * translation(1, 0, 0)));
    EXPECT_TRUE(matrixNear(*inner->matrixObject, placement * Matrix4D::getRz(0.5f)));
    EXPECT_TRUE(matrixNear(*nested->matrixObject,
                           placement * Matrix4D::getRz(0.5f) * translation(0, 2, 0)));
    // The components' own world limits followed.
    EXPECT_TRUE(vectorNear(near->worldLimitMin, placement * P(1, 0, 0), 1e-4f));
}

TEST(Compound3DTest, UnnamedComponentsGetCountedBaseNames) {
    Compound3D compound;
    // Each unnamed component gets <Base> plus the counter, which then increases by one.
    compound.addJoinedComponent(new IObject3D());
    compound.addJoinedComponent(new IObject3D());
    std::vector<std::string> names;
    for (const auto& [name, joint] : compound.components) names.push_back(name);
    // Components are iterated in name order.
    EXPECT_EQ(names, (std::vector<std::string>{"<Base>0", "<Base>1"}));
    EXPECT_EQ(compound.baseCounter, 2);
}

// The joint a name held is not lost: it goes with its component.
TEST(Compound3DTest, ANameTakenAgainDeletesTheComponentItHeld) {
    std::vector<std::string> journal;
    Compound3D compound;
    auto* first = new ProbeObject("first", &journal);
    compound.addJoinedComponent(first, "part");
    // The same object under its own name again deletes nothing.
    compound.addJoinedComponent(first, "part");
    EXPECT_TRUE(journal.empty()) << "the same component under the same name stays";
    // A different component under a taken name deletes the one it replaces.
    compound.addJoinedComponent(new ProbeObject("second", &journal), "part");
    EXPECT_EQ(journal, std::vector<std::string>{"first deleted"});
    EXPECT_EQ(compound.components.size(), 1u);
    // clean deletes the remaining components and empties the map.
    compound.clean();
    EXPECT_EQ(journal, (std::vector<std::string>{"first deleted", "second deleted"}));
    EXPECT_TRUE(compound.components.empty());
}

TEST(Compound3DTest, LimitsAreTheUnionOfTheJointsLimits) {
    Compound3D compound;
    // Preset so the check below shows an empty compound leaves its limits alone.
    compound.limitMin = P(-7, -7, -7);
    compound.updateLimits();
    EXPECT_TRUE(vectorNear(compound.limitMin, P(-7, -7, -7))) << "an empty compound keeps them";

    compound.addJoinedComponent(cubeAt(0, 0, 0), "a");
    compound.addJoinedComponent(cubeAt(0, 0, 0), "b");
    // b is turned half a turn about z and moved: its box lies at x -1..0, y 4..5.
    *compound.components["b"]->getMatrixObjectChange() =
        translation(0, 5, 0) * Matrix4D::getRz(3.14159265f);
    *compound.getMatrixObjectChange() = translation(10, 0, 0);
    // A spans 0 to 1; b, turned half a turn about z and raised by 5, spans x -1 to 0, y 4 to 5, so
    // the union is -1, 0, 0 to 1, 5, 1.
    compound.updateLimits();
    EXPECT_TRUE(vectorNear(compound.limitMin, P(-1, 0, 0), 1e-4f));
    EXPECT_TRUE(vectorNear(compound.limitMax, P(1, 5, 1), 1e-4f));
    // World limits add the compound's placement: x -1 + 10 gives 9.
    EXPECT_TRUE(vectorNear(compound.worldLimitMin, P(9, 0, 0), 1e-4f));
}

TEST(Compound3DTest, PicksTheNearestFaceAmongItsComponents) {
    Compound3D compound;
    compound.addJoinedComponent(cubeAt(0, 0, -10), "far");
    compound.addJoinedComponent(cubeAt(0, 0, -5), "near");
    // A component with no shape must not stop the search.
    compound.addJoinedComponent(new IObject3D(), "plain");
    *compound.getMatrixObjectChange() = translation(3, 0, 0);
    compound.changeMatrixObject();

    Triangle out;
    // The ray at x 3.25 crosses both cubes, now shifted by 3; the near cube's front face at z -4
    // comes before the far cube's at -9.
    ASSERT_TRUE(compound.getIntersectingLine(P(3.25f, 0.5f, 5), D(0, 0, -1), out));
    Vector4D low, high;
    out.getLimits(low, high);
    // The hit triangle lies at z -4 and spans x 3 to 4, y 0 to 1.
    EXPECT_TRUE(vectorNear(low, P(3, 0, -4), 1e-4f));
    EXPECT_TRUE(vectorNear(high, P(4, 1, -4), 1e-4f));

    // A miss leaves out as it was.
    EXPECT_FALSE(compound.getIntersectingLine(P(0.5f, 0.5f, 5), D(0, 0, -1), out));
    out.getLimits(low, high);
    EXPECT_TRUE(vectorNear(low, P(3, 0, -4), 1e-4f));
}

TEST(Compound3DTest, SuppliesItsComponentsNotItself) {
    Compound3D compound;
    compound.elementType = 3;
    auto* plain = new IObject3D();
    auto* blended = new IObject3D();
    blended->elementType = 2;
    compound.addJoinedComponent(plain, "a");
    compound.addJoinedComponent(blended, "b");
    std::list<IObject3D*> elements;
    // Asking for type 3 gives both components and never the compound, whose own type is 3; asking
    // for 2 gives only the one set to 2.
    compound.supplyElements(elements, 3);
    EXPECT_EQ(elements, (std::list<IObject3D*>{plain, blended}));
    elements.clear();
    compound.supplyElements(elements, 2);
    EXPECT_EQ(elements, std::list<IObject3D*>{blended});
}

TEST(Compound3DTest, ForwardsMakeDrawDetailAndTransformInNameOrder) {
    std::vector<std::string> journal;
    Compound3D compound;
    // An empty compound succeeds at both make and reduceDetail.
    EXPECT_TRUE(compound.make());
    EXPECT_TRUE(compound.reduceDetail(0.5f));
    // Only b is created with false; make stops after b below, never reaching c.
    compound.addJoinedComponent(new ProbeObject("c", &journal, true), "c");
    compound.addJoinedComponent(new ProbeObject("a", &journal, true), "a");
    compound.addJoinedComponent(new ProbeObject("b", &journal, false), "b");

    // Calls follow name order, not the order of adding.
    compound.draw();
    EXPECT_EQ(journal, (std::vector<std::string>{"a draw", "b draw", "c draw"}));
    journal.clear();
    compound.hide();
    compound.draw();
    EXPECT_TRUE(journal.empty());
    compound.show();
    // Hiding one component drops just that one from the draw.
    compound.components["c"]->hide();
    compound.draw();
    EXPECT_EQ(journal, (std::vector<std::string>{"a draw", "b draw"}));

    journal.clear();
    EXPECT_FALSE(compound.make());
    EXPECT_EQ(journal, (std::vector<std::string>{"a make", "b make"})) << "stops at the failure";
    journal.clear();
    // reduceDetail visits every component even though it reports failure, unlike make.
    EXPECT_FALSE(compound.reduceDetail(0.5f));
    EXPECT_EQ(journal, (std::vector<std::string>{"a reduce", "b reduce", "c reduce"}));

    *compound.components["a"]->getMatrixObjectChange() = translation(0, 1, 0);
    // A component receives its joint change followed by the given matrix.
    compound.transform(translation(5, 0, 0));
    auto* a = static_cast<ProbeObject*>(compound.components["a"]->component);
    EXPECT_TRUE(matrixNear(a->transformed, translation(0, 1, 0) * translation(5, 0, 0)));
}

TEST(Compound3DTest, LowestPointOfAllComponents) {
    Compound3D compound;
    Vector4D low;
    // An empty compound reports no lowest point.
    EXPECT_FALSE(compound.getMinPointY(low));
    compound.addJoinedComponent(cubeAt(0, 2, 0), "a");
    compound.addJoinedComponent(cubeAt(4, -3, 1), "b");
    compound.addJoinedComponent(new IObject3D(), "c");
    ASSERT_TRUE(compound.getMinPointY(low));
    // The lowest y is cube b's corner at 4, -3, 1; the shapeless component is skipped.
    EXPECT_TRUE(vectorNear(low, P(4, -3, 1)));
}

TEST(Compound3DTest, CopyHoldsDeepCopiesOfJointsAndComponents) {
    Compound3D source;
    source.addJoinedComponent(cubeAt(0, 0, 0));
    auto* inner = new Compound3D();
    inner->addJoinedComponent(cubeAt(2, 0, 0), "deep");
    source.addJoinedComponent(inner, "inner");
    *source.components["inner"]->getMatrixObjectChange() = translation(0, 3, 0);

    // The copy duplicates each joint with its matrix and each component, keeping names and the
    // base counter.
    Compound3D copy(source);
    EXPECT_EQ(copy.baseCounter, 1);
    ASSERT_EQ(copy.components.size(), 2u);
    auto* copiedCube = dynamic_cast<Shape3D*>(copy.components["<Base>0"]->component);
    ASSERT_NE(copiedCube, nullptr);
    EXPECT_NE(copiedCube, source.components["<Base>0"]->component);
    EXPECT_EQ(*copiedCube->shape,
              *static_cast<Shape3D*>(source.components["<Base>0"]->component)->shape);
    EXPECT_TRUE(matrixNear(*copy.components["inner"]->matrixObject, translation(0, 3, 0)));
    auto* copiedInner = dynamic_cast<Compound3D*>(copy.components["inner"]->component);
    ASSERT_NE(copiedInner, nullptr);
    EXPECT_NE(copiedInner, inner);
    ASSERT_EQ(copiedInner->components.count("deep"), 1u);
    EXPECT_NE(copiedInner->components["deep"]->component, inner->components["deep"]->component);

    // Cleaning the copy deletes only its own components; the source still holds two.
    copy.clean();
    EXPECT_EQ(source.components.size(), 2u);
}

TEST(Compound3DTest, ACopyWarnsAboutComponentsItCannotCopy) {
    std::vector<std::string> journal;
    Compound3D source;
    source.addJoinedComponent(new ProbeObject("p", &journal), "probe");
    CoutCapture capture;
    // ProbeObject cannot be copied, so its joint keeps a null component and one warning is
    // printed.
    Compound3D copy(source);
    EXPECT_EQ(
        capture.lines(),
        std::vector<std::string>{"[Warning] component of class ProbeObject not copied in Joint3D"});
    EXPECT_EQ(copy.components["probe"]->component, nullptr);
    // make on the copy fails because of the null component.
    EXPECT_FALSE(copy.make());
}

// A compound picking through its grid of components gives what asking every component gives,
// also after a component's box moved to other cells of the grid or out of it.
TEST(Compound3DTest, IndexedPicksFollowComponentsThatMove) {
    Compound3D compound;
    std::vector<Shape3D*> cubes;
    for (float x : {0.0f, 10.0f, 20.0f}) {
        cubes.push_back(cubeAt(x, 0, 0));
        compound.addJoinedComponent(cubes.back());
    }
    // Picks straight down -z at y 0.5, switching the index on or off first.
    auto pick = [&](float x, bool indexed, Triangle& out) {
        compound.indexComponents = indexed;
        const Vector4D origin(x, 0.5f, 10.0f, 1.0f), down(0.0f, 0.0f, -1.0f, 0.0f);
        return compound.getIntersectingLine(origin, down, out);
    };
    auto expectHit = [&](float x, bool hit) {
        Triangle indexed, scanned;
        ASSERT_EQ(pick(x, false, scanned), hit) << "x " << x;
        ASSERT_EQ(pick(x, true, indexed), hit) << "x " << x;
        if (hit) {
            // Both ways must hit the same triangle, compared by its centre.
            EXPECT_EQ(indexed.getIsoBaryCenter(), scanned.getIsoBaryCenter()) << "x " << x;
        }
    };
    expectHit(10.5f, true);
    // The gap between the first two cubes gives no hit.
    expectHit(5.5f, false);

    // The middle cube moves within the grid, then beyond it, then doubles in size (and place).
    const struct {
        float shift;
        float hitAt;
        float missAt;
    } moves[] = {{-5.0f, 5.5f, 10.5f}, {40.0f, 45.5f, 5.5f}, {0.0f, 90.5f, 45.5f}};
    for (const auto& move : moves) {
        cubes[1]->shape->transform(translation(move.shift, 0, 0));
        if (move.shift == 0.0f) cubes[1]->shape->enlarge(2.0f);
        cubes[1]->updateLimits();
        // Limits and index are rebuilt from every component after each move.
        compound.combineLimits();
        expectHit(move.hitAt, true);
        expectHit(move.missAt, false);
    }
}

// The components whose limits changed, told alone, move the compound's limits both ways and the
// index with them: each answer is what combining every component's limits and asking every
// component gives.
TEST(Compound3DTest, ComponentsThatChangedAloneMoveTheLimitsAndTheIndex) {
    Compound3D compound;
    compound.indexComponents = true;
    std::vector<Shape3D*> cubes;
    for (float x : {0.0f, 10.0f, 20.0f}) {
        cubes.push_back(cubeAt(x, 0, 0));
        compound.appendComponent(cubes.back());
    }
    // Limits and index are combined once after all three cubes are added; later changes are
    // reported one component at a time.
    compound.combineLimits();
    auto expectLikeEveryComponent = [&](float x, const char* step) {
        // Reference limits: the union of the three cubes' current boxes.
        Vector4D low = cubes[0]->limitMin, high = cubes[0]->limitMax;
        for (const Shape3D* cube : cubes) {
            low.minimize(cube->limitMin);
            high.maximize(cube->limitMax);
        }
        EXPECT_TRUE(vectorNear(compound.limitMin, low)) << step;
        EXPECT_TRUE(vectorNear(compound.limitMax, high)) << step;
        const Vector4D origin(x, 0.5f, 10.0f, 1.0f), down(0.0f, 0.0f, -1.0f, 0.0f);
        Triangle indexed, scanned;
        const bool hit = compound.getIntersectingLine(origin, down, indexed);
        // The index is switched off for a second pick, giving the full scan to compare with.
        compound.indexComponents = false;
        EXPECT_EQ(compound.getIntersectingLine(origin, down, scanned), hit) << step;
        compound.indexComponents = true;
        if (hit) {
            EXPECT_EQ(indexed.getIsoBaryCenter(), scanned.getIsoBaryCenter()) << step;
        }
    };
    expectLikeEveryComponent(10.5f, "start");
    const struct {
        const char* name;
        float shift, grow, pickAt;
    } changes[] = {
        {"within its cells", 0.25f, 1.0f, 10.5f},      {"past the last cube", 30.0f, 1.0f, 40.5f},
        {"twice as large", 0.0f, 2.0f, 81.0f},         {"back inside", -75.0f, 0.5f, 5.5f},
        {"past the first cube", -20.0f, 1.0f, -14.5f},
    };
    // Changes accumulate on the middle cube; each result is compared with the full scan whether or
    // not it hits.
    for (const auto& change : changes) {
        cubes[1]->shape->transform(translation(change.shift, 0, 0));
        if (change.grow != 1.0f) cubes[1]->shape->enlarge(change.grow);
        cubes[1]->updateLimits();
        // Only the changed cube is reported, so the limits must shrink as well as grow without a
        // full recombine.
        compound.componentLimitsChanged({cubes[1]});
        expectLikeEveryComponent(change.pickAt, change.name);
        // A point 100 further on checks that no stale index cells remain beyond the new box.
        expectLikeEveryComponent(change.pickAt + 100.0f, change.name);
    }
}

}  // namespace
}  // namespace velmur::test
