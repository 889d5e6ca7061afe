/*
 * Checks that the GPattern setters fill the public fields, that dump prints the point, the normal
 * and the material code but not the UV, and that records in an array sit back to back at the
 * expected byte offsets.
 */
#include <gtest/gtest.h>

#include "math/Vector4D.h"
#include "render/GPattern.h"
#include "support/CoutCapture.h"

namespace velmur::test {
namespace {

TEST(GPattern, SettersFillTheRecordAndDumpShowsPointNormalAndCode) {
    GPattern record;
    record.setPoint(Vector4D(1.5f, -2.0f, 3.25f, 9.0f));
    record.setNormal(Vector4D(0.0f, 1.0f, -0.5f, 7.0f));
    record.setUV(0.25f, 0.75f);
    record.setMaterialCode(-42);
    EXPECT_EQ(record.x, 1.5f);
    EXPECT_EQ(record.y, -2.0f);
    EXPECT_EQ(record.z, 3.25f);
    EXPECT_EQ(record.nx, 0.0f);
    EXPECT_EQ(record.ny, 1.0f);
    EXPECT_EQ(record.nz, -0.5f);
    EXPECT_EQ(record.u, 0.25f);
    EXPECT_EQ(record.v, 0.75f);
    EXPECT_EQ(record.materialCode, -42);

    CoutCapture capture;
    record.dump();
    // Default stream formatting prints -2.0f as -2 and 0.0f as 0.
    EXPECT_EQ(capture.str(), "x: 1.5 y: -2 z: 3.25\nnx: 0 ny: 1 nz: -0.5\nmaterialCode: -42\n");
}

TEST(GPattern, RecordsLieBackToBackAsTheGPUReadsThem) {
    GPattern records[2];
    records[1].setMaterialCode(5);
    auto* bytes = reinterpret_cast<const unsigned char*>(records);
    // The expected 68 bytes are written as 36 + 32: one whole record comes before the second
    // record's materialCode.
    EXPECT_EQ(reinterpret_cast<const unsigned char*>(&records[1].materialCode) - bytes, 36 + 32);
}

}  // namespace
}  // namespace velmur::test
