#pragma once

#include <iosfwd>

namespace velmur {

class Matrix4D;

// Four single-precision floats: a point (w = 1), a direction (w = 0), a colour or a box corner.
// The "3D" operations read x, y and z only; the component-wise arithmetic runs over all four.
class Vector4D {
public:
    // Contiguous, so &x is usable as an array of four floats (uniform upload, copyBase).
    float x;
    float y;
    float z;
    float w;

    static const Vector4D axisX;          // (1, 0, 0, 0)
    static const Vector4D axisY;          // (0, 1, 0, 0)
    static const Vector4D axisZ;          // (0, 0, 1, 0)
    static const Vector4D axisW;          // (0, 0, 0, 1)
    inline static int countInstance = 0;  // debugging counter, see addInstance

    // constexpr so the axes are constant-initialised: other static objects may use them safely.
    constexpr Vector4D() : x(0.0f), y(0.0f), z(0.0f), w(0.0f) {}
    constexpr Vector4D(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}
    constexpr Vector4D(const Vector4D&) = default;
    Vector4D& operator=(const Vector4D&) = default;
    virtual ~Vector4D() = default;

    // Copies four floats, in order x, y, z, w.
    Vector4D& operator=(const float* values);
    void copyBase(const float* values);
    void setCoord(float x, float y, float z, float w);
    void setNull();
    // Index 0 = x ... 3 = w; any other index is ignored (setValue) or reads 0 (getValue).
    void setValue(float value, int index);
    float getValue(int index) const;

    void add(float x, float y, float z, float w);
    Vector4D operator+(const Vector4D& other) const;
    Vector4D& operator+=(const Vector4D& other);
    Vector4D operator-(const Vector4D& other) const;
    Vector4D& operator-=(const Vector4D& other);
    Vector4D operator*(float factor) const;
    Vector4D& operator*=(float factor);
    Vector4D& operator/=(float divisor);  // no test for 0
    // Replaces this vector by m × this (this as a column vector).
    Vector4D& operator*=(const Matrix4D& m);
    void minimize(const Vector4D& other);
    void maximize(const Vector4D& other);

    float scal3D(const Vector4D& other) const;
    Vector4D pvect3D(const Vector4D& other) const;  // this × other, w = 0
    float norm3D() const;
    float distance3D(const Vector4D& other) const;
    void normalize3D();  // a zero-length vector is left as it is
    // Reflects the vector on the plane of normal n, only when it points against n.
    void mirror3D(const Vector4D& normal);
    void floor();
    // Snap x, y, z down to the grid of step b (a step of 0 does nothing).
    void floorBase(int b);
    void floorBase(unsigned int b);
    void floorBase(float b);  // snaps up onto a grid line that lies within 0.0001 above
    // Position of x, y, z inside their grid cell of step b, in cells: [0, 1).
    void fractBase(int b);
    void fractBase(unsigned int b);
    void fractBase(float b);

    // Tolerant (0.0001), relative to the right-hand operand when its magnitude is above 1.
    bool operator==(const Vector4D& other) const;
    bool operator!=(const Vector4D& other) const { return !(*this == other); }
    bool isNull() const;  // every component within [-0.0001, 0.0001]
    // Signed unit vector of the dominant x, y or z axis; ties go to the later axis.
    Vector4D getMainAxis() const;

    virtual bool save(std::ostream& out) const;
    virtual bool load(std::istream& in);
    void dump() const;

    static void addInstance(Vector4D* vector);
    static void subInstance(Vector4D* vector);
};

inline const Vector4D Vector4D::axisX{1.0f, 0.0f, 0.0f, 0.0f};
inline const Vector4D Vector4D::axisY{0.0f, 1.0f, 0.0f, 0.0f};
inline const Vector4D Vector4D::axisZ{0.0f, 0.0f, 1.0f, 0.0f};
inline const Vector4D Vector4D::axisW{0.0f, 0.0f, 0.0f, 1.0f};

// Each component as "\t[value]", no end of line.
std::ostream& operator<<(std::ostream& out, const Vector4D& vector);

// The small operations every mesh walk uses, inline so that such walks need no calls.
namespace vector4d_detail {
// std::fmin without the library call: a NaN loses to a number.
inline float lower(float a, float b) { return (b < a || a != a) ? b : a; }
inline float higher(float a, float b) { return (b > a || a != a) ? b : a; }
}  // namespace vector4d_detail

inline Vector4D Vector4D::operator+(const Vector4D& other) const {
    return Vector4D(x + other.x, y + other.y, z + other.z, w + other.w);
}

inline Vector4D Vector4D::operator-(const Vector4D& other) const {
    return Vector4D(x - other.x, y - other.y, z - other.z, w - other.w);
}

inline Vector4D Vector4D::operator*(float factor) const {
    return Vector4D(x * factor, y * factor, z * factor, w * factor);
}

inline void Vector4D::minimize(const Vector4D& other) {
    using vector4d_detail::lower;
    x = lower(x, other.x);
    y = lower(y, other.y);
    z = lower(z, other.z);
    w = lower(w, other.w);
}

inline void Vector4D::maximize(const Vector4D& other) {
    using vector4d_detail::higher;
    x = higher(x, other.x);
    y = higher(y, other.y);
    z = higher(z, other.z);
    w = higher(w, other.w);
}

inline float Vector4D::scal3D(const Vector4D& other) const {
    return x * other.x + y * other.y + z * other.z;
}

}  // namespace velmur
