/*
 * Checks the Random helpers against the C library generator and a position hash. The uniform draws
 * are seeded with std::srand, so they are reproducible, and each call is expected to consume
 * exactly one std::rand value in call order. aleaPoint is treated as a pure function of x, y, z
 * and a seed. noise is expected to equal aleaPoint at lattice corners and to vary smoothly between
 * them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "math/MathAssertions.h"
#include "math/Random.h"

namespace velmur {
namespace {

constexpr int draws = 20000;

// Draws many values, checks they stay in [low, high] and that they reach near both ends.
void expectCovers(float (*draw)(), float low, float high, const char* name) {
    // A fixed seed makes every run draw the same 20000 values, so the coverage and mean checks
    // cannot flake.
    std::srand(12345);
    float smallest = high, largest = low;
    double sum = 0.0;
    for (int i = 0; i < draws; ++i) {
        const float value = draw();
        ASSERT_GE(value, low) << name;
        ASSERT_LE(value, high) << name;
        smallest = std::fmin(smallest, value);
        largest = std::fmax(largest, value);
        sum += value;
    }
    const float span = high - low;
    // The margin is 1% of the span: for [0, 5] the smallest draw must fall below 0.05 and the
    // largest above 4.95, and the mean must lie within 0.1 of 2.5.
    EXPECT_LT(smallest, low + 0.01f * span) << name;
    EXPECT_GT(largest, high - 0.01f * span) << name;
    EXPECT_NEAR(sum / draws, (low + high) / 2.0, 0.02 * span) << name;
}

TEST(RandomDraws, StayInTheirRangesAndCoverThem) {
    expectCovers(&Random::aleaFloatZeroOne, 0.0f, 1.0f, "zero one");
    expectCovers(&Random::aleaFloatMinusOneOne, -1.0f, 1.0f, "minus one one");
    // Capture-free lambdas convert to the plain function pointer expectCovers takes; a negative
    // range is expected to give values in [range, 0].
    expectCovers([] { return Random::aleaFloatZeroRange(5.0f); }, 0.0f, 5.0f, "zero range");
    expectCovers([] { return Random::aleaFloatZeroRange(-2.0f); }, -2.0f, 0.0f, "negative range");
    expectCovers([] { return Random::aleaFloatMinusRangeRange(3.0f); }, -3.0f, 3.0f,
                 "minus range range");
}

TEST(RandomDraws, FollowTheCLibrarySequence) {
    std::srand(77);
    std::vector<int> raw;
    for (int i = 0; i < 4; ++i) raw.push_back(std::rand());
    // Reseeding replays the same four values, so each Random call below must take exactly one
    // std::rand value, in the order of the calls.
    std::srand(77);
    const auto unit = [](int r) { return static_cast<double>(r) / RAND_MAX; };
    EXPECT_FLOAT_EQ(Random::aleaFloatZeroOne(), static_cast<float>(unit(raw[0])));
    EXPECT_FLOAT_EQ(Random::aleaFloatMinusOneOne(), static_cast<float>(2 * (unit(raw[1]) - 0.5)));
    EXPECT_FLOAT_EQ(Random::aleaFloatZeroRange(4.0f), static_cast<float>(4 * unit(raw[2])));
    EXPECT_FLOAT_EQ(Random::aleaFloatMinusRangeRange(0.5f),
                    static_cast<float>(0.5 * 2 * (unit(raw[3]) - 0.5)));
}

TEST(RandomPoint, DeterministicBoundedAndSeeded) {
    int differingSeeds = 0;
    for (int i = 0; i < 100; ++i) {
        const Vector4D p(0.37f * i - 11.0f, 1.3f * (i % 7), -2.1f * (i % 5), 1.0f);
        const float value = Random::aleaPoint(p, 0);
        EXPECT_EQ(value, Random::aleaPoint(p, 0)) << "point " << i;
        EXPECT_GT(value, -1.0f) << "point " << i;
        EXPECT_LT(value, 1.0f) << "point " << i;
        // Only x, y and z identify the point.
        EXPECT_EQ(value, Random::aleaPoint(Vector4D(p.x, p.y, p.z, -8.0f), 0)) << "point " << i;
        // A different seed should change the value for nearly every point; at most five of the
        // hundred may coincide.
        if (value != Random::aleaPoint(p, 1)) ++differingSeeds;
    }
    EXPECT_GE(differingSeeds, 95);
}

TEST(RandomPoint, HashOfTheShiftedDotProduct) {
    const Vector4D p(2.0f, -3.0f, 0.5f, 1.0f);
    const float d = 3.5f * 12.9898f + 7.1f * 78.233f + 8.3f * 88.3535f;
    const double h = std::sin(std::fmod(static_cast<double>(d), 3.14159265358979323846) + 1.3156);
    // std::fmod keeps the sign of its dividend, so a negative sine gives a result in (-1, 0],
    // which is why aleaPoint's range is checked as (-1, 1).
    EXPECT_FLOAT_EQ(Random::aleaPoint(p, 2),
                    static_cast<float>(std::fmod(h * 3 * 43758.5453, 1.0)));
}

TEST(RandomNoise, EqualsThePointHashAtLatticeCorners) {
    struct Case {
        Vector4D corner;
        int base, seed;
    } cases[] = {
        {{0, 0, 0, 1}, 4, 0},   {{4, -8, 12, 1}, 4, 0},   {{-3, 2, 7, 1}, 1, 3},
        {{10, 0, -5, 1}, 5, 1}, {{16, 16, 16, 0}, 16, 7},
    };
    // Each corner lies on the lattice of its base, e.g. (4, -8, 12) with base 4, so interpolation
    // there reduces to the hash of the corner itself; the last case also has w = 0.
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(Random::noise(c.corner, c.base, c.seed),
                        Random::aleaPoint(c.corner, c.seed))
            << c.corner << " base " << c.base;
}

TEST(RandomNoise, ContinuousAcrossCellFacesAndBounded) {
    // Just below and just above the face x = 4 of cells of step 4.
    for (float y : {0.3f, 1.7f, -2.5f}) {
        const float below = Random::noise(Vector4D(3.999f, y, 1.2f, 1), 4, 0);
        const float above = Random::noise(Vector4D(4.001f, y, 1.2f, 1), 4, 0);
        EXPECT_NEAR(below, above, 1e-3f) << "y " << y;
    }
    // Small steps inside a cell give small changes; every value stays in [-1, 1].
    float previous = Random::noise(Vector4D(-6.0f, 1.5f, 2.5f, 1), 2, 5);
    // 1200 steps of 0.01 walk x from -6 to 6 across several cells of step 2.
    for (int i = 1; i <= 1200; ++i) {
        const float value = Random::noise(Vector4D(-6.0f + 0.01f * i, 1.5f, 2.5f, 1), 2, 5);
        EXPECT_LE(std::fabs(value), 1.0f) << "step " << i;
        EXPECT_LT(std::fabs(value - previous), 0.05f) << "step " << i;
        previous = value;
    }
}

}  // namespace
}  // namespace velmur
