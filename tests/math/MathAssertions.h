#pragma once

#include <gtest/gtest.h>

#include <cmath>

#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur::test {

// Component-wise absolute comparison, all four components, with the values in the message.
inline ::testing::AssertionResult vectorNear(const Vector4D& actual, const Vector4D& expected,
                                             float epsilon = 1e-5f) {
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(actual.getValue(i) - expected.getValue(i)) <= epsilon))
            return ::testing::AssertionFailure()
                   << "component " << i << ": got" << actual << ", expected" << expected;
    }
    return ::testing::AssertionSuccess();
}

// Element-wise absolute comparison of all sixteen elements.
inline ::testing::AssertionResult matrixNear(const Matrix4D& actual, const Matrix4D& expected,
                                             float epsilon = 1e-5f) {
    for (int i = 0; i < 16; ++i) {
        if (!(std::fabs(actual.m[i] - expected.m[i]) <= epsilon))
            return ::testing::AssertionFailure() << "element " << i << ": got\n"
                                                 << actual << "expected\n"
                                                 << expected;
    }
    return ::testing::AssertionSuccess();
}

// True when |actual - expected| is within six significant digits of expected.
inline bool sameToSixDigits(float actual, float expected) {
    return std::fabs(actual - expected) <= 5.1e-6f * std::fabs(expected);
}

}  // namespace velmur::test
