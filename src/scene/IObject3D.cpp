/*
 * Keeps a scene object's placement and what depends on it. A change declared through
 * changeMatrixObject sets matrixChanged and recomputes the world limits, and the bounding mesh
 * used by the line pre-test is rebuilt from that flag when next tested. matrixOwned decides
 * whether the matrix is deleted when replaced or released, and a missing matrix reads as the
 * identity. The observer is created on demand and owned, and save and load handle the base record,
 * elementType and matrix in that order.
 */
#include "scene/IObject3D.h"

#include <iostream>

#include "geometry/Triangle.h"
#include "scene/Observer3D.h"

namespace velmur {

const char* IObject3D::className = "IObject3D";

namespace {

const Matrix4D& identity() {
    // A single static copy, so the reference returned for a released matrix stays valid.
    static const Matrix4D matrix = Matrix4D::getI4();
    return matrix;
}

}  // namespace

IObject3D::IObject3D() : matrixObject(new Matrix4D(Matrix4D::getI4())) {}

IObject3D::IObject3D(const IObject3D& other)
    : ISerializable(other),
      matrixObject(new Matrix4D(other.getMatrixObject())),
      matrixChanged(other.matrixChanged),
      visible(other.visible),
      cullable(other.cullable),
      pickable(other.pickable),
      elementType(other.elementType),
      boundingShape(other.boundingShape),
      limitMin(other.limitMin),
      limitMax(other.limitMax),
      worldLimitMin(other.worldLimitMin),
      worldLimitMax(other.worldLimitMax),
      simpleSide(other.simpleSide) {}

IObject3D::~IObject3D() {
    releaseObserver();
    releaseMatrixObject();
}

const Matrix4D& IObject3D::getMatrixObject() const {
    return matrixObject != nullptr ? *matrixObject : identity();
}

void IObject3D::replaceMatrix(Matrix4D* m) {
    // Storing the matrix already held must not free it.
    if (matrixOwned && m != matrixObject) delete matrixObject;
    matrixObject = m;
    // Virtual: a handler passes the new placement on to its current representative from here.
    changeMatrixObject();
}

void IObject3D::setMatriceObjectOwned(Matrix4D* m) {
    replaceMatrix(m);
    // The flag is set after replaceMatrix, so the old matrix's own flag decides whether it is
    // deleted.
    matrixOwned = true;
}

void IObject3D::setMatriceObjectLinked(Matrix4D* m) {
    replaceMatrix(m);
    matrixOwned = false;
}

void IObject3D::releaseMatrixObject() {
    if (matrixOwned) delete matrixObject;
    matrixObject = nullptr;
}

void IObject3D::changeMatrixObject() {
    matrixChanged = true;
    computeWorldLimits();
}

void IObject3D::unchangeMatrixObject() { matrixChanged = false; }

void IObject3D::computeWorldLimits() {
    // Only the two corners are carried: a translation by (2, 0, 0) turns limits (0,0,0)-(1,1,1)
    // into (2,0,0)-(3,1,1).
    worldLimitMin = getMatrixObject() * limitMin;
    worldLimitMax = getMatrixObject() * limitMax;
}

void IObject3D::updateLimits() { computeWorldLimits(); }

void IObject3D::updateBoundaries() { computeBoundingBoxtoRef(); }

// Two faces of the box and its two diagonal sections: every line through the box crosses one.
void IObject3D::computeBoundingBoxtoRef() {
    const Vector4D& m = limitMin;
    const Vector4D& M = limitMax;
    boundingShape.clear();
    boundingShape.addQuad(Vector4D(m.x, m.y, m.z, 1), Vector4D(M.x, m.y, m.z, 1),
                          Vector4D(M.x, m.y, M.z, 1), Vector4D(m.x, m.y, M.z, 1), 0.0f, false);
    boundingShape.addQuad(Vector4D(m.x, M.y, m.z, 1), Vector4D(M.x, M.y, m.z, 1),
                          Vector4D(M.x, M.y, M.z, 1), Vector4D(m.x, M.y, M.z, 1), 0.0f, false);
    boundingShape.addQuad(Vector4D(m.x, m.y, m.z, 1), Vector4D(m.x, M.y, m.z, 1),
                          Vector4D(M.x, M.y, M.z, 1), Vector4D(M.x, m.y, M.z, 1), 0.0f, false);
    boundingShape.addQuad(Vector4D(M.x, m.y, m.z, 1), Vector4D(M.x, M.y, m.z, 1),
                          Vector4D(m.x, M.y, M.z, 1), Vector4D(m.x, m.y, M.z, 1), 0.0f, false);
    // The quads are built from the object-space limits, then moved into world space once.
    boundingShape.transform(getMatrixObject());
}

bool IObject3D::isIntersectingBoundariesLine(const Vector4D& origin, const Vector4D& direction) {
    // Limits changed without a matrix change do not set the flag; updateBoundaries rebuilds the
    // mesh regardless of it.
    if (matrixChanged) {
        computeBoundingBoxtoRef();
        unchangeMatrixObject();
    }
    return boundingShape.isIntersectingBoundariesLine(origin, direction);
}

bool IObject3D::getIntersectingLine(const Vector4D&, const Vector4D&, Triangle&) { return false; }

Observer3D* IObject3D::getObserver() {
    // Created on first request; releaseObserver and the destructor delete it.
    if (observer == nullptr) observer = new Observer3D(this);
    return observer;
}

void IObject3D::releaseObserver() {
    delete observer;
    observer = nullptr;
}

void IObject3D::changeView(const Matrix4D&) {}

void IObject3D::supplyElements(std::list<IObject3D*>& elements, int mask) {
    // Example: elementType 2 with mask 3 is appended; with mask 1 it is not.
    if ((elementType & mask) != 0) elements.push_back(this);
}

bool IObject3D::reduceDetail(float) { return false; }

bool IObject3D::make() { return true; }

bool IObject3D::isMade() const { return made; }

void IObject3D::draw() {}

void IObject3D::drawVisible(const Frustum&) { draw(); }

namespace {
unsigned long long visibilityRevision = 0;
}  // namespace

unsigned long long IObject3D::getVisibilityRevision() { return visibilityRevision; }

void IObject3D::hide() {
    visible = false;
    // Bumped even when the object was already hidden, so a new revision does not prove a
    // visibility change.
    ++visibilityRevision;
}

void IObject3D::show() {
    visible = true;
    ++visibilityRevision;
}

void IObject3D::setSimpleSide(bool value) { simpleSide = value; }

void IObject3D::transform(const Matrix4D&) {}

void IObject3D::setToMinPointY() {
    // When getMinPointY finds nothing, low stays at the origin and the shift is the identity; a
    // lowest point (1, -2, 3) gives a shift of (-1, 2, -3).
    Vector4D low(0.0f, 0.0f, 0.0f, 1.0f);
    getMinPointY(low);
    Matrix4D shift = Matrix4D::getI4();
    shift.translate3D(Vector4D(-low.x, -low.y, -low.z, 0.0f));
    transform(shift);
}

bool IObject3D::getMinPointY(Vector4D&) const { return false; }

void IObject3D::setAge(float) {}

void IObject3D::dump() const {
    Object::dump();
    std::cout << "Matrix Object :" << std::endl;
    std::cout << getMatrixObject() << std::endl;
    std::cout << "Min: " << limitMin << " Max: " << limitMax << std::endl;
}

bool IObject3D::save(std::ostream& os) const {
    if (!ISerializable::save(os)) return false;
    os << elementType << '\n';
    return getMatrixObject().save(os) && !os.fail();
}

bool IObject3D::load(std::istream& is) {
    // A failed base read does not stop the rest: elementType and the matrix are still read, and
    // the base result is folded into the return value.
    const bool base = ISerializable::load(is);
    if (is.fail()) std::cout << "[ERROR]1" << std::endl;
    is >> elementType;
    if (matrixObject == nullptr) {
        // A released object gets an owned identity matrix to load into.
        matrixObject = new Matrix4D(Matrix4D::getI4());
        matrixOwned = true;
    }
    const bool matrixLoaded = matrixObject->load(is);
    // The matrix is new: the bounding mesh must follow it at the next line test.
    matrixChanged = true;
    if (is.fail()) {
        std::cout << "[ERROR]2" << std::endl;
        return false;
    }
    return matrixLoaded && base;
}

}  // namespace velmur
