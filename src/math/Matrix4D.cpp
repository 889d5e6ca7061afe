/*
 * A column-major 4 × 4 float matrix: the element at row r, column c is m[4c + r], and column 3
 * holds the position. Rotations are either built fresh (getRx, getRy, getRz) or applied in place
 * by multiplying on the left (rotX, rotY, rotZ, rotULocal). invert runs Gauss–Jordan elimination
 * with partial pivoting on a copy, repeating every row operation on the result. Equality allows a
 * small tolerance, relative for larger elements. save, load and stream output go row by row.
 */
#include "math/Matrix4D.h"

#include <cmath>
#include <iomanip>
#include <iostream>

namespace velmur {

namespace {

// Absolute bound for elements near zero and relative bound otherwise in operator==.
constexpr float tolerance = 0.0001f;

// Trigonometry in double precision from the float angle, rounded back to float.
float sinOf(float a) { return static_cast<float>(std::sin(static_cast<double>(a))); }
float cosOf(float a) { return static_cast<float>(std::cos(static_cast<double>(a))); }

}  // namespace

Matrix4D::Matrix4D() : m{} {}

Matrix4D::Matrix4D(const Vector4D& c0, const Vector4D& c1, const Vector4D& c2, const Vector4D& c3)
    : m{} {
    setColumns(c0, c1, c2, c3);
}

Matrix4D Matrix4D::getI4() {
    Matrix4D identity;
    identity.setI4();
    return identity;
}

void Matrix4D::setI4() {
    // i % 5 == 0 picks indices 0, 5, 10 and 15, the diagonal in column-major order.
    for (int i = 0; i < 16; ++i) m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

Matrix4D Matrix4D::getRx(float a) {
    const float s = sinOf(a);
    const float c = cosOf(a);
    Matrix4D r = getI4();
    // Column 1 becomes (0, c, s, 0) and column 2 (0, −s, c, 0): m[9] is row 1, column 2.
    r.m[5] = c;
    r.m[9] = -s;
    r.m[6] = s;
    r.m[10] = c;
    return r;
}

Matrix4D Matrix4D::getRy(float a) {
    const float s = sinOf(a);
    const float c = cosOf(a);
    Matrix4D r = getI4();
    r.m[0] = c;
    r.m[8] = s;
    // m[8] is row 0, column 2 and m[2] is row 2, column 0.
    r.m[2] = -s;
    r.m[10] = c;
    return r;
}

Matrix4D Matrix4D::getRz(float a) {
    const float s = sinOf(a);
    const float c = cosOf(a);
    Matrix4D r = getI4();
    r.m[0] = c;
    r.m[4] = -s;
    r.m[1] = s;
    r.m[5] = c;
    return r;
}

Vector4D Matrix4D::getColumn(int c) const {
    return Vector4D(m[4 * c], m[4 * c + 1], m[4 * c + 2], m[4 * c + 3]);
}

// A row's elements lie 4 apart in the array.
Vector4D Matrix4D::getLine(int r) const { return Vector4D(m[r], m[r + 4], m[r + 8], m[r + 12]); }

void Matrix4D::setColumn(int c, const Vector4D& v) {
    m[4 * c] = v.x;
    m[4 * c + 1] = v.y;
    m[4 * c + 2] = v.z;
    m[4 * c + 3] = v.w;
}

void Matrix4D::setLine(int r, const Vector4D& v) {
    m[r] = v.x;
    m[r + 4] = v.y;
    m[r + 8] = v.z;
    m[r + 12] = v.w;
}

void Matrix4D::setColumns(const Vector4D& c0, const Vector4D& c1, const Vector4D& c2,
                          const Vector4D& c3) {
    setColumn(0, c0);
    setColumn(1, c1);
    setColumn(2, c2);
    setColumn(3, c3);
}

void Matrix4D::setLines(const Vector4D& r0, const Vector4D& r1, const Vector4D& r2,
                        const Vector4D& r3) {
    setLine(0, r0);
    setLine(1, r1);
    setLine(2, r2);
    setLine(3, r3);
}

// Swaps rows i and j across all four columns.
void Matrix4D::exchangeLines(int i, int j) {
    for (int c = 0; c < 4; ++c) {
        const float kept = m[4 * c + i];
        m[4 * c + i] = m[4 * c + j];
        m[4 * c + j] = kept;
    }
}

void Matrix4D::mulLine(int i, float f) {
    for (int c = 0; c < 4; ++c) m[4 * c + i] *= f;
}

// Row j gains f times row i.
void Matrix4D::addMulLineToLine(float f, int i, int j) {
    for (int c = 0; c < 4; ++c) m[4 * c + j] += f * m[4 * c + i];
}

void Matrix4D::setPosition(float x, float y, float z) {
    m[12] = x;
    m[13] = y;
    m[14] = z;
}

void Matrix4D::setPosition(const Vector4D& p) { setColumn(3, p); }

Vector4D Matrix4D::getPosition() const { return getColumn(3); }

void Matrix4D::translate3D(const Vector4D& t) {
    m[12] += t.x;
    m[13] += t.y;
    m[14] += t.z;
    // w is forced to 1 along with the move.
    m[15] = 1.0f;
}

void Matrix4D::enlarge(float f) {
    // Only the 3 × 3 block scales; the position stays.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m[4 * c + r] *= f;
}

void Matrix4D::rotX(float a) {
    const float s = sinOf(a);
    const float c = cosOf(a);
    // All four columns turn, the position included, so an object also swings about the origin,
    // unlike rotULocal.
    for (int k = 0; k < 4; ++k) {
        const float a1 = m[4 * k + 1];
        const float a2 = m[4 * k + 2];
        m[4 * k + 1] = a1 * c - a2 * s;
        m[4 * k + 2] = a1 * s + a2 * c;
    }
}

void Matrix4D::rotY(float a) {
    const float s = sinOf(a);
    const float c = cosOf(a);
    for (int k = 0; k < 4; ++k) {
        const float a0 = m[4 * k];
        const float a2 = m[4 * k + 2];
        m[4 * k] = a0 * c + a2 * s;
        m[4 * k + 2] = a2 * c - a0 * s;
    }
}

void Matrix4D::rotZ(float a) {
    const float s = sinOf(a);
    const float c = cosOf(a);
    for (int k = 0; k < 4; ++k) {
        const float a0 = m[4 * k];
        const float a1 = m[4 * k + 1];
        m[4 * k] = a0 * c - a1 * s;
        m[4 * k + 1] = a0 * s + a1 * c;
    }
}

// Rotation by a about the axis u, which must be of unit length.
void Matrix4D::rotULocal(const Vector4D& u, float a) {
    const float s = sinOf(a);
    const float c = cosOf(a);
    const float t = 1.0f - c;
    const float x = u.x;
    const float y = u.y;
    const float z = u.z;
    // R[row][column]
    const float r[3][3] = {{x * x * t + c, x * y * t - z * s, x * z * t + y * s},
                           {x * y * t + z * s, y * y * t + c, y * z * t - x * s},
                           {x * z * t - y * s, y * z * t + x * s, z * z * t + c}};
    // Only the 3×3 block turns: the position column stays, so the object turns in place.
    for (int k = 0; k < 3; ++k) {
        const float b0 = m[4 * k];
        const float b1 = m[4 * k + 1];
        const float b2 = m[4 * k + 2];
        // Each of the first three columns is multiplied on the left by R.
        for (int row = 0; row < 3; ++row)
            m[4 * k + row] = r[row][0] * b0 + r[row][1] * b1 + r[row][2] * b2;
    }
}

void Matrix4D::rotRLocal(const Vector4D& r) {
    // The length of r is the angle and its direction the axis.
    Vector4D axis = r;
    axis.normalize3D();
    rotULocal(axis, r.norm3D());
}

// Builds an orthonormal basis whose first column points along v; false for a null v.
bool Matrix4D::setBaseMatrixXAxis(const Vector4D& v) {
    if (v.isNull()) return false;
    Vector4D xAxis = v;
    xAxis.normalize3D();
    // A vector whose only non-zero component is w has no direction to build on.
    if (xAxis.x == 0.0f && xAxis.y == 0.0f && xAxis.z == 0.0f) return false;

    Vector4D yAxis;
    Vector4D zAxis;
    // An exact axis takes the next two axes in cyclic order, so the basis stays right-handed.
    if (xAxis == Vector4D::axisX) {
        yAxis = Vector4D::axisY;
        zAxis = Vector4D::axisZ;
    } else if (xAxis == Vector4D::axisY) {
        yAxis = Vector4D::axisZ;
        zAxis = Vector4D::axisX;
    } else if (xAxis == Vector4D::axisZ) {
        yAxis = Vector4D::axisX;
        zAxis = Vector4D::axisY;
    } else {
        // A is perpendicular to X in the plane z = 0 (or y = 0), pointing to +x. It is written
        // as (1, -X.x / X.y, 0) scaled by |X.y|, which keeps its direction without overflowing
        // for a tiny X.y.
        if (xAxis.y != 0.0f) {
            // Example: X = (0.6, 0.8, 0) gives A = (0.8, −0.6, 0), and X = (0.6, −0.8, 0) gives A
            // = (0.8, 0.6, 0); both have a zero dot product with X.
            const float sign = xAxis.y < 0.0f ? -1.0f : 1.0f;
            yAxis = Vector4D(std::fabs(xAxis.y), -xAxis.x * sign, 0.0f, 0.0f);
        } else if (xAxis.z != 0.0f) {
            const float sign = xAxis.z < 0.0f ? -1.0f : 1.0f;
            yAxis = Vector4D(std::fabs(xAxis.z), 0.0f, -xAxis.x * sign, 0.0f);
        } else {
            // X lies on the x axis (e.g. -x): no perpendicular points to +x, take ±y.
            yAxis = Vector4D(0.0f, xAxis.x < 0.0f ? -1.0f : 1.0f, 0.0f, 0.0f);
        }
        zAxis = xAxis.pvect3D(yAxis);
        // A is normalised only after the cross product, so Z needs normalising too.
        yAxis.normalize3D();
        zAxis.normalize3D();
    }
    setColumns(xAxis, yAxis, zAxis, Vector4D::axisW);
    return true;
}

void Matrix4D::setProjection(float fov, float ratio, float nearDistance, float farDistance) {
    // Equal distances would divide by zero below. Example: near 1 and far 1 become far 2, giving
    // m[10] = −3 and m[14] = −4.
    if (farDistance == nearDistance) farDistance = 2.0f * nearDistance;
    // fov goes straight into tan, so it is taken in radians; ratio scales the y factor.
    const double t = std::tan(static_cast<double>(fov));
    for (float& element : m) element = 0.0f;
    m[0] = static_cast<float>(1.0 / t);
    m[5] = static_cast<float>(ratio / t);
    m[10] = -(farDistance + nearDistance) / (farDistance - nearDistance);
    m[14] = -2.0f * farDistance * nearDistance / (farDistance - nearDistance);
    // Row 3 takes −z into w for the perspective division.
    m[11] = -1.0f;
}

Matrix4D Matrix4D::operator*(const Matrix4D& b) const {
    Matrix4D result;
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) {
            float sum = 0.0f;
            // Row r of this times column c of b.
            for (int k = 0; k < 4; ++k) sum += m[4 * k + r] * b.m[4 * c + k];
            result.m[4 * c + r] = sum;
        }
    return result;
}

Matrix4D Matrix4D::mul3(const Matrix4D& b) const {
    // Only the 3 × 3 blocks are multiplied; column 3 and row 3 are taken from b unchanged.
    Matrix4D result = b;
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) {
            float sum = 0.0f;
            for (int k = 0; k < 3; ++k) sum += m[4 * k + r] * b.m[4 * c + k];
            result.m[4 * c + r] = sum;
        }
    return result;
}

Matrix4D Matrix4D::operator*(float f) const {
    Matrix4D result = *this;
    result *= f;
    return result;
}

Matrix4D& Matrix4D::operator*=(float f) {
    for (float& element : m) element *= f;
    return *this;
}

Matrix4D Matrix4D::operator+(const Matrix4D& b) const {
    Matrix4D result = *this;
    result += b;
    return result;
}

Matrix4D& Matrix4D::operator+=(const Matrix4D& b) {
    for (int i = 0; i < 16; ++i) m[i] += b.m[i];
    return *this;
}

Matrix4D Matrix4D::operator-(const Matrix4D& b) const {
    Matrix4D result = *this;
    result -= b;
    return result;
}

Matrix4D& Matrix4D::operator-=(const Matrix4D& b) {
    for (int i = 0; i < 16; ++i) m[i] -= b.m[i];
    return *this;
}

bool Matrix4D::operator==(const Matrix4D& b) const {
    for (int k = 0; k < 16; ++k) {
        const float difference = m[k] - b.m[k];
        // Example: 100 against 100.005 differs by 0.00005 relative and counts as equal. The bound
        // is relative to this matrix's element.
        const float deviation =
            std::fabs(m[k]) < tolerance ? std::fabs(difference) : std::fabs(difference / m[k]);
        if (deviation > tolerance) return false;
    }
    return true;
}

// Moves the largest |element| of column p among rows p … 3 into row p and scales that row to make
// the pivot 1; false for p out of 0 … 3 or when those rows hold only zeros (singular).
bool Matrix4D::normalisePivot(int p, Matrix4D& other) {
    if (p < 0 || p > 3) return false;
    int best = p;
    float largest = std::fabs(m[4 * p + p]);
    for (int r = p + 1; r < 4; ++r) {
        const float candidate = std::fabs(m[4 * p + r]);
        if (candidate > largest) {
            largest = candidate;
            best = r;
        }
    }
    if (largest == 0.0f) return false;
    if (best != p) {
        exchangeLines(p, best);
        // other receives the same swap and scaling, so it tracks the elimination.
        other.exchangeLines(p, best);
    }
    const float reciprocal = 1.0f / m[4 * p + p];
    mulLine(p, reciprocal);
    other.mulLine(p, reciprocal);
    return true;
}

void Matrix4D::cleanFromPivot(int p, Matrix4D& other) {
    // Zeroes column p in every other row using pivot row p.
    for (int r = 0; r < 4; ++r) {
        if (r == p) continue;
        const float f = -m[4 * p + r];
        addMulLineToLine(f, p, r);
        other.addMulLineToLine(f, p, r);
    }
}

bool Matrix4D::invert(Matrix4D& result) const {
    Matrix4D work = *this;
    // result starts as the identity; when work reaches the identity, result holds the inverse. On
    // false, result is left part-way through.
    result.setI4();
    for (int p = 0; p < 4; ++p) {
        if (!work.normalisePivot(p, result)) return false;
        work.cleanFromPivot(p, result);
    }
    return true;
}

bool Matrix4D::save(std::ostream& out) const {
    // Sixteen values, row by row, one per line.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out << m[4 * c + r] << '\n';
    return true;
}

bool Matrix4D::load(std::istream& in) {
    // Reads in the order save writes.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) in >> m[4 * c + r];
    return true;
}

void Matrix4D::dump() const {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) std::cout << "\tm[" << c << "," << r << "]= " << m[4 * c + r];
        std::cout << std::endl;
    }
    std::cout << std::endl;
}

void Matrix4D::addInstance(Matrix4D*) {
    // Each call changes the count and logs the new value.
    ++countInstance;
    std::cout << "instances of Matrices: " << countInstance << std::endl;
}

void Matrix4D::subInstance(Matrix4D*) {
    --countInstance;
    std::cout << "instances of Matrices: " << countInstance << std::endl;
}

std::ostream& operator<<(std::ostream& out, const Matrix4D& matrix) {
    // setw(9) below pads with this fill character.
    out.fill(' ');
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) out << "[" << std::setw(9) << matrix.m[4 * c + r] << "]\t";
        out << std::endl;
    }
    out << std::endl;
    return out;
}

}  // namespace velmur
