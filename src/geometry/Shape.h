#pragma once

#include <istream>
#include <list>
#include <memory>
#include <ostream>
#include <vector>

#include "core/ISerializable.h"
#include "geometry/Triangle.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur {

class Material;

// A mesh: an ordered list of triangles that it owns. Editing compares triangles with the
// tolerant, orientation-free equality of Triangle, so fuse and unfuse treat the mesh as a set of
// faces in which a face met twice cancels out.
class Shape : public ISerializable {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Shape() = default;
    // Plain owned copies of the triangles (texture coordinates dropped).
    Shape(const Shape& other);
    Shape& operator=(const Shape& other);
    ~Shape() override;

    void dump() const override;
    [[nodiscard]] bool load(std::istream& is) override;
    [[nodiscard]] bool save(std::ostream& os) const override;
    virtual bool hasTriangle(const Triangle& t) const;
    // Takes ownership of t.
    virtual void addTriangle(Triangle* t);
    // Removes the entry holding t without deleting it; the caller then owns t.
    virtual bool removeTriangle(Triangle* t);
    // Deletes and removes the first triangle equal to t.
    virtual bool eraseTriangle(const Triangle& t);
    // What a fuse changed: the faces it took out of the list, handed over rather than destroyed
    // (so that no face it adds can have the address of one taken out while the caller looks),
    // and the faces it appended, in order.
    struct FaceChanges {
        std::vector<std::unique_ptr<Triangle>> removed;
        std::vector<const Triangle*> added;
    };
    // Face-set symmetric difference: shared faces cancel, the others are added. With changes,
    // what changed is added to it.
    virtual void fuse(const Shape& other, FaceChanges* changes = nullptr);
    // As fuse, but the faces of other not found here are added reversed.
    virtual void unfuse(const Shape& other, FaceChanges* changes = nullptr);
    virtual void transform(const Matrix4D& m);
    virtual void enlarge(float f);
    virtual void clear();
    virtual bool getLimits(Vector4D& min, Vector4D& max) const;
    virtual bool getMinPointY(Vector4D& out) const;
    virtual bool isIntersectingBoundariesLine(const Vector4D& origin, const Vector4D& direction);
    // Nearest front face crossed by the ray, copied into out (which must own its points).
    virtual bool getIntersectingLine(const Vector4D& origin, const Vector4D& direction,
                                     Triangle& out);

    void releaseTriangles();
    // Destroys the triangles that are not drawn; returns how many there were.
    size_t eraseUndrawnTriangles();
    void copyTriangles(const std::list<Triangle*>& source);
    void addQuad(const Vector4D& a, const Vector4D& b, const Vector4D& c, const Vector4D& d, float,
                 bool);
    void addQuad(const Vector4D& a, const Vector4D& b, const Vector4D& c, const Vector4D& d,
                 const Material* m, bool, const Vector4D* na, const Vector4D* nb,
                 const Vector4D* nc, const Vector4D* nd);
    // The unit cube, every face turned outwards; owned by the caller.
    static Shape* generateCube();
    // Moves the triangles of src whose material is m to the end of this shape, in order.
    void drainShapeOfMaterial(Shape* src, const Material* m);
    void setMaterial(const Material* m);
    // Multiset equality under triangle equality.
    bool operator==(const Shape& other) const;
    bool operator!=(const Shape& other) const { return !(*this == other); }

    std::list<Triangle*> triangles;

protected:
    void mergeFaces(const Shape& other, bool reverseMissing, FaceChanges* changes);

    // Hooks that let a derived mesh keep its own bookkeeping consistent on every removal path:
    // unlinkTriangle before a triangle leaves the list to be deleted, detachTriangle before it
    // leaves the list to live on elsewhere, unlinkAllTriangles before all of them are deleted.
    virtual void unlinkTriangle(Triangle*) {}
    virtual void detachTriangle(Triangle* t) { unlinkTriangle(t); }
    virtual void unlinkAllTriangles() {}
};

}  // namespace velmur
