/*
 * Implements the out-of-line members of Vector4D: component setters and access, in-place
 * arithmetic, the 3D lengths and products, grid snapping, the tolerant comparison, text save and
 * load, and debugging output. Every length goes through rootOf. The comparison, isNull and the
 * float grid snap share one tolerance of 0.0001. The int and unsigned fractBase overloads forward
 * to the float one. Each floorBase overload does its own arithmetic, and only the float one snaps
 * up onto a nearby grid line.
 */
#include "math/Vector4D.h"

#include <cmath>
#include <iostream>

#include "core/NumberReader.h"
#include "math/Matrix4D.h"

namespace velmur {

namespace {

// Shared by operator==, isNull and floorBase(float).
constexpr float tolerance = 0.0001f;

// Square root in double precision, as every length in the engine.
float rootOf(float squares) { return static_cast<float>(std::sqrt(static_cast<double>(squares))); }

// Position of c inside its cell of the given step, in cells.
float fractionInCell(float c, float step) {
    // Example: c = -0.5 with step 2 gives q = -0.25, floor -1, result 0.75, so negative
    // coordinates are also measured from the lower line of their cell.
    const float q = c / step;
    return q - std::floor(q);
}

}  // namespace

Vector4D& Vector4D::operator=(const float* values) {
    copyBase(values);
    return *this;
}

void Vector4D::copyBase(const float* values) {
    x = values[0];
    y = values[1];
    z = values[2];
    w = values[3];
}

void Vector4D::setCoord(float newX, float newY, float newZ, float newW) {
    x = newX;
    y = newY;
    z = newZ;
    w = newW;
}

void Vector4D::setNull() { setCoord(0.0f, 0.0f, 0.0f, 0.0f); }

void Vector4D::setValue(float value, int index) {
    switch (index) {
        case 0:
            x = value;
            break;
        case 1:
            y = value;
            break;
        case 2:
            z = value;
            break;
        case 3:
            w = value;
            break;
        default:
            break;
    }
}

float Vector4D::getValue(int index) const {
    switch (index) {
        case 0:
            return x;
        case 1:
            return y;
        case 2:
            return z;
        case 3:
            return w;
        default:
            return 0.0f;
    }
}

void Vector4D::add(float dx, float dy, float dz, float dw) {
    x += dx;
    y += dy;
    z += dz;
    w += dw;
}

Vector4D& Vector4D::operator+=(const Vector4D& other) {
    add(other.x, other.y, other.z, other.w);
    return *this;
}

Vector4D& Vector4D::operator-=(const Vector4D& other) {
    add(-other.x, -other.y, -other.z, -other.w);
    return *this;
}

Vector4D& Vector4D::operator*=(float factor) {
    x *= factor;
    y *= factor;
    z *= factor;
    w *= factor;
    return *this;
}

Vector4D& Vector4D::operator/=(float divisor) {
    x /= divisor;
    y /= divisor;
    z /= divisor;
    w /= divisor;
    return *this;
}

Vector4D& Vector4D::operator*=(const Matrix4D& matrix) {
    *this = matrix * *this;
    return *this;
}

Vector4D Vector4D::pvect3D(const Vector4D& b) const {
    // Example: axisX × axisY gives (0, 0, 1, 0), the right-handed z.
    return Vector4D(y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x, 0.0f);
}

float Vector4D::norm3D() const { return rootOf(x * x + y * y + z * z); }

float Vector4D::distance3D(const Vector4D& other) const {
    const float dx = x - other.x;
    const float dy = y - other.y;
    const float dz = z - other.z;
    return rootOf(dx * dx + dy * dy + dz * dz);
}

void Vector4D::normalize3D() {
    const float length = norm3D();
    // Only an exact zero length is skipped; w is never touched, so a point keeps w = 1.
    if (length == 0.0f) return;
    x /= length;
    y /= length;
    z /= length;
}

void Vector4D::mirror3D(const Vector4D& normal) {
    // A zero normal gives d = 0 and returns here, before the division by its squared length.
    const float d = scal3D(normal);
    if (d >= 0.0f) return;
    const float length = normal.norm3D();
    // n need not be unit: v = (0, -1, 0), n = (0, 2, 0) gives d = -2, twiceK = -1 and v = (0, 1,
    // 0).
    const float twiceK = 2.0f * (d / (length * length));
    x -= twiceK * normal.x;
    y -= twiceK * normal.y;
    z -= twiceK * normal.z;
    // w moves by twiceK × normal.w, so a normal with w = 0 leaves w as it was.
    w -= twiceK * normal.w;
}

void Vector4D::floor() {
    // w is left as it is.
    x = std::floor(x);
    y = std::floor(y);
    z = std::floor(z);
}

void Vector4D::floorBase(int b) {
    if (b == 0) return;
    const float step = static_cast<float>(b);
    // Example: x = -3 with b = 2 gives floor(-1.5) = -2, so x = -4, the lower line of its cell.
    x = std::floor(x / step) * step;
    y = std::floor(y / step) * step;
    z = std::floor(z / step) * step;
}

void Vector4D::floorBase(unsigned int b) {
    if (b == 0) return;
    const float step = static_cast<float>(b);
    x = std::floor(x / step) * step;
    y = std::floor(y / step) * step;
    z = std::floor(z / step) * step;
}

void Vector4D::floorBase(float b) {
    if (b == 0.0f) return;
    // A coordinate just below a grid line through rounding belongs to the cell above it.
    auto snap = [b](float c) {
        // Example: b = 0.1 and c = 0.29999 give floor 2, but c lies within 0.0001 of 0.3, so it
        // becomes 0.3 and not 0.2.
        const float f = std::floor(c / b);
        const float next = (f + 1.0f) * b;
        return std::fabs(c - next) < tolerance ? next : f * b;
    };
    x = snap(x);
    y = snap(y);
    z = snap(z);
}

void Vector4D::fractBase(int b) {
    if (b == 0) return;
    // The float overload does the work and also leaves w untouched.
    fractBase(static_cast<float>(b));
}

void Vector4D::fractBase(unsigned int b) {
    if (b == 0) return;
    fractBase(static_cast<float>(b));
}

void Vector4D::fractBase(float b) {
    if (b == 0.0f) return;
    x = fractionInCell(x, b);
    y = fractionInCell(y, b);
    z = fractionInCell(z, b);
}

bool Vector4D::operator==(const Vector4D& other) const {
    // Walks x to w as an array through &x, which needs the four fields to stay contiguous.
    const float* a = &x;
    const float* b = &other.x;
    for (int i = 0; i < 4; ++i) {
        float deviation;
        if (b[i] == 0.0f) {
            // A zero right-hand component compares the left one absolutely. Above 1 in magnitude
            // the deviation is relative: 1000.05 against 1000 deviates by 0.00005 and matches.
            // Because of this the result can depend on the operand order.
            deviation = a[i];
        } else {
            deviation = a[i] - b[i];
            if (std::fabs(b[i]) > 1.0f) deviation /= b[i];
        }
        if (std::fabs(deviation) > tolerance) return false;
    }
    return true;
}

bool Vector4D::isNull() const {
    return std::fabs(x) <= tolerance && std::fabs(y) <= tolerance && std::fabs(z) <= tolerance &&
           std::fabs(w) <= tolerance;
}

Vector4D Vector4D::getMainAxis() const {
    // A vector within the tolerance of zero comes back unchanged rather than as an axis. (0, 0, 0,
    // 1) is not null, so it yields (0, 0, 1, 0).
    if (isNull()) return *this;
    auto sign = [](float v) { return v < 0.0f ? -1.0f : 1.0f; };
    const float ax = std::fabs(x);
    const float ay = std::fabs(y);
    const float az = std::fabs(z);
    // Example: (2, -2, 1) ties x with y, so x loses and the result is (0, -1, 0, 0); a zero
    // component counts as positive.
    if (ax > ay && ax > az) return Vector4D(sign(x), 0.0f, 0.0f, 0.0f);
    if (ay > az) return Vector4D(0.0f, sign(y), 0.0f, 0.0f);
    return Vector4D(0.0f, 0.0f, sign(z), 0.0f);
}

bool Vector4D::save(std::ostream& out) const {
    // One value per line in the order x, y, z, w, which is the order load reads them back; the
    // return value is true whatever the stream state.
    out << x << '\n' << y << '\n' << z << '\n' << w << '\n';
    return true;
}

bool Vector4D::load(std::istream& in) {
    readFloat(in, x);
    readFloat(in, y);
    readFloat(in, z);
    readFloat(in, w);
    return true;
}

void Vector4D::dump() const {
    for (int i = 0; i < 4; ++i) std::cout << "v[" << i << "]=" << getValue(i) << "\t";
    std::cout << std::endl;
}

void Vector4D::addInstance(Vector4D*) {
    // The argument is not read: each call changes the shared counter and prints the new count.
    ++countInstance;
    std::cout << "instances of Vectors: " << countInstance << std::endl;
}

void Vector4D::subInstance(Vector4D*) {
    --countInstance;
    std::cout << "instances of Vectors: " << countInstance << std::endl;
}

std::ostream& operator<<(std::ostream& out, const Vector4D& vector) {
    return out << "\t[" << vector.x << "]\t[" << vector.y << "]\t[" << vector.z << "]\t["
               << vector.w << "]";
}

}  // namespace velmur
