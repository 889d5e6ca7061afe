#pragma once

#include <istream>
#include <ostream>

#include "core/ISerializable.h"
#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur {

class LineWriter;
class Material;

// The face of every mesh: three corners, optional per-corner normals, a material and two flags.
// The corners are either the triangle's own (ownership true) or links to points shared by an
// indexed mesh (ownership false). Normals are always the triangle's own copies.
class Triangle : public ISerializable {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    // A degenerate blank, (0,0,1) (1,0,1) (0,0,1), that load fills.
    Triangle();
    Triangle(const Vector4D& a, const Vector4D& b, const Vector4D& c);
    Triangle(const Vector4D& a, const Vector4D& b, const Vector4D& c, const Material* m,
             const Vector4D* na, const Vector4D* nb, const Vector4D* nc);
    // Adopts three individually heap-allocated points, which the triangle will delete.
    Triangle(Vector4D* a, Vector4D* b, Vector4D* c, const Material* m);
    // Always an owned copy, whatever the source's ownership.
    Triangle(const Triangle& other);
    Triangle& operator=(const Triangle& other);
    ~Triangle() override;

    void dump() const override;
    [[nodiscard]] bool load(std::istream& is) override;
    [[nodiscard]] bool save(std::ostream& os) const override;
    // The record save writes for a plain triangle, added to lines; for streams that format
    // numbers as LineWriter does.
    void appendTo(LineWriter& lines) const;
    virtual void reverseOrientation();

    void initializePoints();
    void initializeNormals();
    void copyPoints(const Vector4D* const* src);
    void copyNormals(const Vector4D* const* src);
    void releasePoints();
    void releasePoint(int i);
    void releaseNormals();
    void releaseNormal(int i);
    // Linked triangles only: repoints the first corner holding oldPoint to newPoint.
    bool replaceLinked(Vector4D* oldPoint, Vector4D* newPoint);

    bool hasNormals() const { return normals[0] != nullptr; }
    bool setNormal(const Vector4D& point, const Vector4D& normal);
    Vector4D* getNormal(const Vector4D& point);
    const Vector4D* getNormal(const Vector4D& point) const;
    bool hasPoint(const Vector4D& p) const;

    // No two corners equal (tolerant); the flag has no effect.
    bool isTriangle(bool = false) const;
    // Every corner of this equals some corner of other: order and orientation do not matter.
    bool operator==(const Triangle& other) const;
    bool operator!=(const Triangle& other) const { return !(*this == other); }
    // (p1 - p0) x (p2 - p0), not normalised, w = 0.
    Vector4D getNormal() const;
    Vector4D getIsoBaryCenter() const;
    void getLimits(Vector4D& min, Vector4D& max) const;
    void transform(const Matrix4D& m);
    void enlarge(float f);
    // The corner nearest to p among those not equal to p; null when every corner equals p.
    Vector4D* getNearestExcluded(const Vector4D* p);
    // Does the infinite line through origin along direction (both senses) cross the triangle?
    bool isIntersectingLine(const Vector4D& origin, const Vector4D& direction) const;
    bool checkNormals() const;

    Vector4D* points[3] = {nullptr, nullptr, nullptr};
    Vector4D* normals[3] = {nullptr, nullptr, nullptr};
    bool hardness = false;
    bool ownership = true;
    // Whether drawing shows this face: false for a face known to lie inside a solid, where no
    // eye sees it. Not part of the face's value: neither saved, compared nor copied.
    bool drawn = true;
    const Material* material = nullptr;

private:
    // The same record, line by line through the stream: for streams set to format otherwise.
    bool saveThroughStream(std::ostream& os) const;
};

}  // namespace velmur
