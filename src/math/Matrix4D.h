#pragma once

#include <iosfwd>

#include "math/Vector4D.h"

namespace velmur {

// 4×4 single-precision matrix applied to column vectors (M × v). Stored column by column, the
// order the graphics library takes without transposition: row r, column c at index 4c + r; the
// translation is in elements 12, 13, 14.
class Matrix4D {
public:
    float m[16];

    inline static int countInstance = 0;  // debugging counter, see addInstance

    Matrix4D();  // all zeros, not the identity
    // The four vectors become the four columns.
    Matrix4D(const Vector4D& c0, const Vector4D& c1, const Vector4D& c2, const Vector4D& c3);
    Matrix4D(const Matrix4D&) = default;
    Matrix4D& operator=(const Matrix4D&) = default;
    virtual ~Matrix4D() = default;

    static Matrix4D getI4();
    void setI4();
    // Right-handed rotations of angle a (radians) about x, y or z.
    static Matrix4D getRx(float a);
    static Matrix4D getRy(float a);
    static Matrix4D getRz(float a);

    // Rows ("lines") and columns; the index must be 0..3.
    Vector4D getColumn(int c) const;
    Vector4D getLine(int r) const;
    void setColumn(int c, const Vector4D& v);
    void setLine(int r, const Vector4D& v);
    void setColumns(const Vector4D& c0, const Vector4D& c1, const Vector4D& c2, const Vector4D& c3);
    void setLines(const Vector4D& r0, const Vector4D& r1, const Vector4D& r2, const Vector4D& r3);
    void exchangeLines(int i, int j);
    void mulLine(int i, float f);
    void addMulLineToLine(float f, int i, int j);  // row j += f × row i

    void setPosition(float x, float y, float z);
    void setPosition(const Vector4D& p);  // the whole last column, m[15] = p.w
    Vector4D getPosition() const;
    void translate3D(const Vector4D& t);  // also sets m[15] to 1
    void enlarge(float f);                // scales the upper-left 3×3 block
    // this = R(a) × this: the object turns about the world origin, its position too.
    void rotX(float a);
    void rotY(float a);
    void rotZ(float a);
    // Turns the 3×3 block about the unit axis u through the object's own position.
    void rotULocal(const Vector4D& u, float a);
    // rotULocal about r normalised, by the angle |r|.
    void rotRLocal(const Vector4D& r);
    // Right-handed orthonormal frame whose first column is v normalised; false (and unchanged)
    // when v has no direction.
    [[nodiscard]] bool setBaseMatrixXAxis(const Vector4D& v);
    // Perspective projection; fov is the whole field angle fed to tan, ratio scales the
    // vertical axis. A far distance equal to the near one is taken as twice the near one.
    void setProjection(float fov, float ratio, float nearDistance, float farDistance);

    Vector4D operator*(const Vector4D& v) const;
    Matrix4D operator*(const Matrix4D& b) const;
    // Product of the 3×3 blocks; last row and last column taken from b.
    Matrix4D mul3(const Matrix4D& b) const;
    Matrix4D operator*(float f) const;
    Matrix4D& operator*=(float f);
    Matrix4D operator+(const Matrix4D& b) const;
    Matrix4D& operator+=(const Matrix4D& b);
    Matrix4D operator-(const Matrix4D& b) const;
    Matrix4D& operator-=(const Matrix4D& b);
    // Tolerant (0.0001), relative to the left-hand operand where its element is not tiny.
    bool operator==(const Matrix4D& b) const;
    bool operator!=(const Matrix4D& b) const { return !(*this == b); }

    // Gauss–Jordan with partial pivoting; false when singular (result is then unusable).
    [[nodiscard]] bool invert(Matrix4D& result) const;
    // The two steps of the inversion, applied to this and mirrored on other.
    [[nodiscard]] bool normalisePivot(int p, Matrix4D& other);
    void cleanFromPivot(int p, Matrix4D& other);

    // Sixteen lines, row by row.
    virtual bool save(std::ostream& out) const;
    virtual bool load(std::istream& in);
    void dump() const;

    static void addInstance(Matrix4D* matrix);
    static void subInstance(Matrix4D* matrix);
};

// One row per line, each element as "[value]\t" in a field of width 9; a blank line closes.
std::ostream& operator<<(std::ostream& out, const Matrix4D& matrix);

// Inline: every placement of a point or a box corner goes through it.
inline Vector4D Matrix4D::operator*(const Vector4D& v) const {
    return Vector4D(m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * v.w,
                    m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * v.w,
                    m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * v.w,
                    m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15] * v.w);
}

}  // namespace velmur
