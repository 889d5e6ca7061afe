/*
 * Builds and owns the process-wide catalog of blocks. getInstance creates the store on first use
 * and runs setup, which makes each block's shape in unit-cell coordinates and appends it through
 * addBlock, which numbers blocks by their position. getBuildingBlock looks ids up, and the
 * destructor, run by endService, deletes every block. Shapes come from hand-built quads and
 * triangles, from cylinder and sphere primitives, and from the cube scaled along x and y.
 */
#include "building/BuildingStore.h"

#include "building/BuildingBlock.h"
#include "geometry/Cylinder.h"
#include "geometry/Shape.h"
#include "geometry/Sphere.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur {

const char* BuildingStore::className = "BuildingStore";
BuildingStore* BuildingStore::buildingStore = nullptr;

namespace {

// Corners of the unit cell, named by their coordinates.
const Vector4D P000(0, 0, 0, 1), P100(1, 0, 0, 1), P010(0, 1, 0, 1), P110(1, 1, 0, 1);
const Vector4D P001(0, 0, 1, 1), P101(1, 0, 1, 1), P011(0, 1, 1, 1), P111(1, 1, 1, 1);

Shape* makeCube() {
    auto* shape = new Shape();
    // Six quads, one per face: z = 0, z = 1, y = 0, y = 1, x = 0 and x = 1 in that order.
    shape->addQuad(P000, P010, P110, P100, 1.0f, false);
    shape->addQuad(P001, P101, P111, P011, 1.0f, false);
    shape->addQuad(P000, P100, P101, P001, 1.0f, false);
    shape->addQuad(P010, P011, P111, P110, 1.0f, false);
    shape->addQuad(P000, P001, P011, P010, 1.0f, false);
    shape->addQuad(P100, P110, P111, P101, 1.0f, false);
    return shape;
}

// The half cell y + z <= 1.
Shape* makeWedge() {
    auto* shape = new Shape();
    shape->addQuad(P000, P010, P110, P100, 1.0f, false);
    shape->addQuad(P000, P100, P101, P001, 1.0f, false);
    // The slanted face runs from the edge at y = 0, z = 1 to the edge at y = 1, z = 0; the two
    // triangles then close the x = 0 and x = 1 ends.
    shape->addQuad(P001, P101, P110, P010, 1.0f, false);
    shape->addTriangle(new Triangle(P000, P001, P010));
    shape->addTriangle(new Triangle(P100, P110, P101));
    return shape;
}

// The tetrahedron x + y + z <= 1.
Shape* makeCorner() {
    auto* shape = new Shape();
    shape->addTriangle(new Triangle(P000, P010, P100));
    shape->addTriangle(new Triangle(P000, P001, P010));
    shape->addTriangle(new Triangle(P000, P100, P001));
    // The slanted face through the three unit points closes the tetrahedron.
    shape->addTriangle(new Triangle(P100, P010, P001));
    return shape;
}

// The cube squeezed along x and y: a box standing in the cell's corner at the origin.
Shape* makeBox(const Shape& cube, float width, float depth) {
    Matrix4D squeeze = Matrix4D::getI4();
    // The first two diagonal entries scale x and y; z is left at full height, so a plate with
    // width 0.1 and depth 1.0 is a slab 0.1 thick along x that fills y and z.
    squeeze.m[0] = width;
    squeeze.m[5] = depth;
    // The cube is copied before scaling, so the cube block and the later boxes still start from
    // the unscaled shape.
    auto* shape = new Shape(cube);
    shape->transform(squeeze);
    return shape;
}

Shape* makeFrom(const GeometryTemplate& primitive) {
    auto* shape = new Shape();
    primitive.includeShape(shape, nullptr);
    return shape;
}

}  // namespace

BuildingStore* BuildingStore::getInstance() {
    if (!buildingStore) {
        buildingStore = new BuildingStore();
        buildingStore->setup();
    }
    return buildingStore;
}

void BuildingStore::endService() {
    // Deleting a null pointer does nothing, so a second call without getInstance in between is
    // harmless.
    delete buildingStore;
    buildingStore = nullptr;
}

BuildingStore::~BuildingStore() { releaseBlocks(); }

void BuildingStore::setup() {
    Shape* cube = makeCube();
    addBlock(new BuildingBlock(cube, "cube"));
    addBlock(new BuildingBlock(makeWedge(), "wedge"));
    addBlock(new BuildingBlock(makeCorner(), "corner"));

    Cylinder cylinder(Vector4D(0.5f, 0.5f, 0.0f, 1.0f), 1.0f, 0.5f);
    addBlock(new BuildingBlock(makeFrom(cylinder), "cylinder"));
    // The coarse cylinder keeps the primitive's default division; the same cylinder with 20
    // divisions then gives the smooth one.
    cylinder.setDivision(20);
    addBlock(new BuildingBlock(makeFrom(cylinder), "smooth cylinder"));

    Sphere sphere(Vector4D(0.5f, 0.5f, 0.5f, 1.0f), 0.5f);
    sphere.setDivision(16);
    addBlock(new BuildingBlock(makeFrom(sphere), "sphere"));

    addBlock(new BuildingBlock(makeBox(*cube, 0.5f, 0.5f), "post"));
    addBlock(new BuildingBlock(makeBox(*cube, 0.1f, 0.1f), "rod"));
    addBlock(new BuildingBlock(makeBox(*cube, 0.1f, 1.0f), "plate"));
}

unsigned int BuildingStore::addBlock(BuildingBlock* block) {
    // The id is the size before the push, so blocks[id] is this block; setup's order gives the
    // cube id 0 and the plate id 8.
    const auto id = static_cast<unsigned int>(blocks.size());
    block->id = id;
    blocks.push_back(block);
    return id;
}

const BuildingBlock* BuildingStore::getBuildingBlock(unsigned int id) const {
    return id < blocks.size() ? blocks[id] : nullptr;
}

void BuildingStore::releaseBlocks() {
    // The vector is also cleared, so a later call deletes nothing twice.
    for (BuildingBlock* block : blocks) delete block;
    blocks.clear();
}

}  // namespace velmur
