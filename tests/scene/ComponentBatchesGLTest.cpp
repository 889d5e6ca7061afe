#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/GLBaseStructure.h"
#include "scene/Compound3D.h"
#include "scene/SceneGLTestSupport.h"
#include "scene/SceneTestSupport.h"
#include "scene/Shape3D.h"

namespace velmur::test {
namespace {

// A compound of 16 squares on a 4 x 4 layout over the framebuffer, drawn in batches by cubes of
// edge 1: four batches of four squares.
class ComponentBatchesGLTest : public SceneGLTest {
protected:
    void SetUp() override {
        SceneGLTest::SetUp();
        white = program(kWhiteFragment);
        for (int n = 0; n < 16; ++n) {
            squares.push_back(new Shape3D(square(n, 0.05f)));
            squares.back()->setShaderProgram(white);
            compound.addJoinedComponent(squares.back());
        }
        ASSERT_TRUE(compound.make());
        compound.updateLimits();
        compound.batchComponents(1.0f);
    }

    // Square n of the layout, inset by margin.
    static Shape* square(int n, float margin) {
        const float x = -1.0f + 0.5f * float(n % 4), y = -1.0f + 0.5f * float(n / 4);
        return quadShape(x + margin, y + margin, x + 0.5f - margin, y + 0.5f - margin);
    }

    void remake(int n, Shape* shape) {
        ASSERT_TRUE(squares[n]->setShape(shape));
        ASSERT_TRUE(squares[n]->make());
        squares[n]->updateLimits();
        compound.updateLimits();
    }

    // The batched picture equals the one each component draws on its own.
    void expectDrawnAsAlone(const std::string& step) {
        clear(0, 0, 0, 0);
        for (auto& [name, joint] : compound.components) joint->draw();
        const std::vector<Pixel> alone = readPixels();
        clear(0, 0, 0, 0);
        compound.draw();
        EXPECT_TRUE(readPixels() == alone) << step;
    }

    ShaderProgramBase* white = nullptr;
    Compound3D compound;
    std::vector<Shape3D*> squares;  // owned by the compound
};

TEST_F(ComponentBatchesGLTest, DrawsWhatEachComponentDrawsWithOneCallPerCube) {
    expectDrawnAsAlone("built");
    EXPECT_EQ(compound.getBatches()->getBatchCount(), 4u);
    EXPECT_EQ(compound.getBatches()->getDrawCalls(), 4);
    EXPECT_EQ(at(-0.75f, -0.75f), kWhite);
    EXPECT_EQ(at(0.75f, 0.75f), kWhite);
    EXPECT_EQ(at(-0.5f, -0.5f), kBlack) << "the gap between squares";
}

// Components made again are drawn as they are now, on their own, until more than half of a
// batch (or more than a few) are: then the batch takes them in again.
TEST_F(ComponentBatchesGLTest, ComponentsMadeAgainAreDrawnAsTheyAreNow) {
    compound.draw();
    remake(0, square(0, 0.2f));
    expectDrawnAsAlone("square 0 shrunk");
    EXPECT_EQ(at(-0.93f, -0.93f), kBlack) << "its old edge";

    remake(5, new Shape());
    expectDrawnAsAlone("square 5 emptied");
    EXPECT_EQ(at(-0.25f, -0.25f), kBlack);

    squares[1]->hide();
    expectDrawnAsAlone("square 1 hidden");
    squares[1]->show();
    expectDrawnAsAlone("square 1 shown");

    for (int n : {0, 1, 4, 5}) remake(n, square(n, 0.1f));
    expectDrawnAsAlone("a whole batch made again");
    EXPECT_EQ(compound.getBatches()->getDrawCalls(), 4) << "batch (-1, -1) was built anew";

    // Batch (0, -1) holds squares 2, 3, 6 and 7, in that order.
    const std::vector<std::pair<int, int>> steps = {{2, 5}, {3, 6}, {6, 4}};
    for (const auto& [n, calls] : steps) {
        remake(n, square(n, 0.15f));
        expectDrawnAsAlone("square " + std::to_string(n) + " made again");
        EXPECT_EQ(compound.getBatches()->getDrawCalls(), calls) << "square " << n;
    }
}

// A component that tells where it stands is batched there, whatever its limits: the squares of
// the right half, placed in the cube of the left one, join its batches.
TEST_F(ComponentBatchesGLTest, AComponentIsBatchedWhereItSaysItStands) {
    for (int n = 0; n < 16; ++n)
        squares[n]->batchPlace = Vector4D(-0.5f, n < 8 ? -0.5f : 0.5f, 0.0f, 1.0f);
    compound.forgetComponentIndex();
    expectDrawnAsAlone("placed by hand");
    EXPECT_EQ(compound.getBatches()->getBatchCount(), 2u);
    EXPECT_EQ(at(0.75f, 0.75f), kWhite);
}

TEST_F(ComponentBatchesGLTest, ComponentsThatComeGoOrMoveAreRegrouped) {
    compound.draw();
    auto* extra = new Shape3D(quadShape(-0.2f, -0.2f, 0.2f, 0.2f));
    extra->setShaderProgram(white);
    ASSERT_TRUE(extra->make());
    compound.addJoinedComponent(extra, "extra");
    expectDrawnAsAlone("a component added");
    EXPECT_EQ(at(0.0f, 0.0f), kWhite);

    auto* replacement = new Shape3D(quadShape(0.6f, 0.6f, 0.9f, 0.9f));
    replacement->setShaderProgram(white);
    ASSERT_TRUE(replacement->make());
    compound.addJoinedComponent(replacement, "extra");
    expectDrawnAsAlone("a component replaced");
    EXPECT_EQ(at(0.0f, 0.0f), kBlack);

    compound.setMatriceObjectOwned(new Matrix4D(translation(0.25f, 0.0f, 0.0f)));
    compound.changeMatrixObject();
    expectDrawnAsAlone("the compound moved");
    EXPECT_EQ(at(-0.95f, -0.75f), kBlack) << "left of the moved first column";

    compound.clean();
    clear(0, 0, 0, 0);
    compound.draw();
    EXPECT_EQ(compound.getBatches()->getDrawCalls(), 0);
    EXPECT_EQ(at(0.0f, -0.75f), kBlack);
}

}  // namespace
}  // namespace velmur::test
