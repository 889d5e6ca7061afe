/*
 * Checks BuildingInteractor::mirrored on each kind of building command. Every case compares the
 * record text of the mirrored command with an expected string, then mirrors that image again and
 * expects the original record back. In all cases a coordinate c on the chosen axis becomes plane2
 * - 1 - c, so plane2 7 keeps x 3 in place while plane2 6 sends z 2 to 3.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "BuildingTestSupport.h"
#include "building/BlockOrientation.h"
#include "building/BuildingInteractor.h"

namespace velmur {
namespace {

class Symmetry : public test::BuildingFixture {};

// Cells, boxes and clips land across the plane; a plane through a block's centre keeps that
// block's cell, one through a face swaps the cells on either side; twice gives the command back.
TEST_F(Symmetry, CommandsAreMirroredAcrossThePlane) {
    auto clip = std::make_shared<BuildingClip>(3, 1, 2);
    clip->at(0, 0, 0) = {1, 5, 2};
    const unsigned int wedge = 1;
    // Orientation codes come from BlockOrientation::transformed with the mirror of each case's
    // axis, x for the first add and z for the second, so the expected text holds no literal code.
    const unsigned int turned = BlockOrientation::transformed(wedge, 5, BlockOrientation::mirrorX);
    const unsigned int turnedZ = BlockOrientation::transformed(wedge, 7, BlockOrientation::mirrorZ);
    // The expected clip contents are a copy mirrored along axis 0, which is the paste case's axis.
    BuildingClip image = *clip;
    image.mirror(0);
    struct Case {
        const char* name;
        BuildingCommand command;
        int axis, plane2;
        std::string expected;
    } cases[] = {
        {"a block on the plane through a centre", BuildingCommand::add(3, 1, 2, wedge, 5, 2), 0, 7,
         "add 3 1 2 1 " + std::to_string(turned) + " 2"},
        {"a block beside a face plane", BuildingCommand::add(3, 1, 2, wedge, 7, 2), 2, 6,
         "add 3 1 3 1 " + std::to_string(turnedZ) + " 2"},
        {"a removal", BuildingCommand::remove(-4, 0, 0), 0, 1, "remove 4 0 0"},
        {"a box", BuildingCommand::clear(0, 0, 0, 5, 2, 1), 1, 2, "clear 0 1 0 5 -1 1"},
        {"a paint box", BuildingCommand::paint(1, 2, 3, 4, 5, 6, 3), 2, 0, "paint 1 2 -4 4 5 -7 3"},
        {"a paste: its lowest corner across from its highest cell",
         BuildingCommand::paste(clip, 10, 0, 0), 0, 1, "paste -12 0 0 " + image.toText()},
        {"a group, part by part",
         BuildingCommand::group(
             {BuildingCommand::remove(1, 0, 0), BuildingCommand::remove(2, 0, 0)}),
         0, 1, "group remove -1 0 0 ; remove -2 0 0"},
    };
    // Box corners are mirrored one by one and keep their order: with axis 1 and plane2 2, y 0 and
    // 2 become 1 and -1. The pasted clip spans x 10 to 12, so 1 - 1 - 12 = -12 becomes its new
    // lowest corner.
    for (const Case& c : cases) {
        const BuildingCommand image = BuildingInteractor::mirrored(c.command, c.axis, c.plane2);
        EXPECT_EQ(image.record(), c.expected) << "case " << c.name;
        EXPECT_EQ(BuildingInteractor::mirrored(image, c.axis, c.plane2).record(),
                  c.command.record())
            << "case " << c.name << ", twice";
    }
}

}  // namespace
}  // namespace velmur
