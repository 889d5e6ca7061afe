/*
 * Implements the mesh face as three heap-held corners, up to three heap-held normals, and a text
 * record. Construction and assignment go through copyPoints and copyNormals, which reuse vectors
 * already allocated and allocate only empty slots. Destruction goes through the release functions:
 * ownership decides whether corners are deleted, while normals are always deleted. Geometric
 * queries dereference every corner, so all three points must be set first. save writes the record
 * through a per-thread LineWriter or field by field, and load reads the fields back in the same
 * order.
 */
#include "geometry/Triangle.h"

#include <iostream>
#include <utility>

#include "core/LineWriter.h"
#include "geometry/Material.h"
#include "geometry/MaterialManager.h"

namespace velmur {

const char* Triangle::className = "Triangle";

namespace {

// True after a failed conversion or a lost stream; either leaves the record unusable.
bool streamFailed(const std::ios& stream) { return stream.fail() || stream.bad(); }

}  // namespace

// The corners are allocated so that load can write into them. Corners 0 and 2 are equal, so
// isTriangle stays false until load replaces them.
Triangle::Triangle() {
    points[0] = new Vector4D(0, 0, 1, 1);
    points[1] = new Vector4D(1, 0, 1, 1);
    points[2] = new Vector4D(0, 0, 1, 1);
}

Triangle::Triangle(const Vector4D& a, const Vector4D& b, const Vector4D& c)
    : Triangle(a, b, c, nullptr, nullptr, nullptr, nullptr) {}

// A null normal pointer leaves that corner without a normal, so three nulls give a triangle whose
// hasNormals is false.
Triangle::Triangle(const Vector4D& a, const Vector4D& b, const Vector4D& c, const Material* m,
                   const Vector4D* na, const Vector4D* nb, const Vector4D* nc)
    : material(m) {
    const Vector4D* src[3] = {&a, &b, &c};
    copyPoints(src);
    const Vector4D* normalSrc[3] = {na, nb, nc};
    copyNormals(normalSrc);
}

// The pointers are stored as given and ownership keeps its default of true, so the destructor
// deletes them. Normals stay null.
Triangle::Triangle(Vector4D* a, Vector4D* b, Vector4D* c, const Material* m) : material(m) {
    std::cout << "[Warning] use of dangerous constructor !" << std::endl;
    points[0] = a;
    points[1] = b;
    points[2] = c;
}

// ownership is not copied and keeps its default of true, so copyPoints allocates fresh corners
// even when other links to shared points. drawn also keeps its default.
Triangle::Triangle(const Triangle& other)
    : ISerializable(other), hardness(other.hardness), material(other.material) {
    copyPoints(other.points);
    copyNormals(other.normals);
}

Triangle& Triangle::operator=(const Triangle& other) {
    // A linked triangle refuses assignment, because copyPoints would write into points shared with
    // other faces. This test runs before the self-test, so self-assignment of a linked triangle
    // also prints the error.
    if (!ownership) {
        std::cout << "[ERROR] assignment to not owned triangle" << std::endl;
        return *this;
    }
    if (this == &other) return *this;
    ISerializable::operator=(other);
    hardness = other.hardness;
    material = other.material;
    // Existing corner vectors are overwritten in place rather than reallocated, so pointers to
    // them stay valid.
    copyPoints(other.points);
    copyNormals(other.normals);
    return *this;
}

Triangle::~Triangle() {
    releasePoints();
    releaseNormals();
}

void Triangle::initializePoints() {
    for (auto& p : points) p = nullptr;
}

void Triangle::initializeNormals() {
    for (auto& n : normals) n = nullptr;
}

// src must hold three non-null pointers. A slot that is already allocated is assigned in place; an
// empty slot gets a new vector.
void Triangle::copyPoints(const Vector4D* const* src) {
    for (int i = 0; i < 3; ++i) {
        if (points[i])
            *points[i] = *src[i];
        else
            points[i] = new Vector4D(*src[i]);
    }
}

// Unlike corners, a null source clears the slot, so copying from a triangle without normals
// removes this one's normals.
void Triangle::copyNormals(const Vector4D* const* src) {
    for (int i = 0; i < 3; ++i) {
        if (!src[i])
            releaseNormal(i);
        else if (normals[i])
            *normals[i] = *src[i];
        else
            normals[i] = new Vector4D(*src[i]);
    }
}

void Triangle::releasePoints() {
    for (int i = 0; i < 3; ++i) releasePoint(i);
}

void Triangle::releasePoint(int i) {
    // Linked corners belong to the mesh and are only forgotten; owned corners are deleted.
    if (ownership) delete points[i];
    points[i] = nullptr;
}

void Triangle::releaseNormals() {
    for (int i = 0; i < 3; ++i) releaseNormal(i);
}

void Triangle::releaseNormal(int i) {
    delete normals[i];
    normals[i] = nullptr;
}

// Matches by address, not by value, and changes only the first slot that holds oldPoint. An owned
// triangle refuses, because its old corner would never be freed and the new one would later be
// deleted as its own.
bool Triangle::replaceLinked(Vector4D* oldPoint, Vector4D* newPoint) {
    if (ownership) {
        std::cout << "[warning] attempt to replace owned points by links in Triangle" << std::endl;
        return false;
    }
    for (auto& p : points) {
        if (p == oldPoint) {
            p = newPoint;
            return true;
        }
    }
    std::cout << "[warning] attempt to replace no existing linked point in Triangle" << std::endl;
    return false;
}

bool Triangle::setNormal(const Vector4D& point, const Vector4D& normal) {
    for (int i = 0; i < 3; ++i) {
        // Corners are compared by value, and the first corner equal to point receives the normal.
        // A point that matches no corner sets nothing.
        if (point == *points[i]) {
            if (normals[i])
                *normals[i] = normal;
            else
                normals[i] = new Vector4D(normal);
            return true;
        }
    }
    return false;
}

Vector4D* Triangle::getNormal(const Vector4D& point) {
    for (int i = 0; i < 3; ++i)
        if (point == *points[i]) return normals[i];
    return nullptr;
}

const Vector4D* Triangle::getNormal(const Vector4D& point) const {
    return const_cast<Triangle*>(this)->getNormal(point);
}

bool Triangle::hasPoint(const Vector4D& p) const {
    for (const auto* corner : points)
        if (p == *corner) return true;
    return false;
}

// Each pair of corners is compared once. The default blank fails this test because its corners 0
// and 2 coincide.
bool Triangle::isTriangle(bool) const {
    return !(*points[0] == *points[1]) && !(*points[0] == *points[2]) &&
           !(*points[1] == *points[2]);
}

// Order is ignored, so (a,b,c) equals both (c,a,b) and the reversed (a,c,b).
bool Triangle::operator==(const Triangle& other) const {
    for (const auto* corner : points) {
        bool found = false;
        for (const auto* candidate : other.points) {
            if (*corner == *candidate) {
                found = true;
                break;
            }
        }
        if (!found) return false;
    }
    return true;
}

void Triangle::reverseOrientation() {
    // Swapping corners 1 and 2 reverses the winding, which negates getNormal. The normals swap
    // with them so that each stays with its corner.
    std::swap(points[1], points[2]);
    std::swap(normals[1], normals[2]);
}

Vector4D Triangle::getNormal() const {
    // For corners (0,0,0), (1,0,0) and (0,1,0) the edges are (1,0,0) and (0,1,0), and the result
    // is (0,0,1). Counter-clockwise corners seen from +z therefore face +z.
    return (*points[1] - *points[0]).pvect3D(*points[2] - *points[0]);
}

Vector4D Triangle::getIsoBaryCenter() const {
    // Adding (0,0,0,1) changes only w, which is overwritten next. x, y and z are the mean, so
    // corners (0,0,0), (3,0,0) and (0,3,0) give (1,1,0).
    Vector4D center = (*points[0] + *points[1] + *points[2] + Vector4D(0, 0, 0, 1)) * 0.33333334f;
    center.w = 1.0f;
    return center;
}

void Triangle::getLimits(Vector4D& min, Vector4D& max) const {
    min = *points[0];
    max = *points[0];
    for (int i = 1; i < 3; ++i) {
        min.minimize(*points[i]);
        max.maximize(*points[i]);
    }
}

void Triangle::transform(const Matrix4D& m) {
    // Corners are transformed as they are. Normals take the same matrix and are returned to unit
    // length; absent normals are skipped.
    for (auto* p : points) *p = m * *p;
    for (auto* n : normals) {
        if (!n) continue;
        *n = m * *n;
        n->normalize3D();
    }
}

void Triangle::enlarge(float f) {
    for (auto* p : points) {
        *p *= f;
        // Scaling multiplies w as well, so w is reset to 1 to keep the corner a point. For f = 2,
        // (1,2,3,1) becomes (2,4,6,1).
        p->w = 1.0f;
    }
}

Vector4D* Triangle::getNearestExcluded(const Vector4D* p) {
    Vector4D* nearest = nullptr;
    float best = 0.0f;
    for (auto* corner : points) {
        // Corners equal to p are skipped. The first other corner is taken outright, and a later
        // one replaces it only when strictly nearer, so a tie keeps the earlier corner.
        if (*p == *corner) continue;
        float d = p->distance3D(*corner);
        if (!nearest || d < best) {
            nearest = corner;
            best = d;
        }
    }
    return nearest;
}

bool Triangle::isIntersectingLine(const Vector4D& origin, const Vector4D& direction) const {
    // A line through an edge or a corner gives a zero product there; it hits as long as the
    // other products do not disagree, seen from either side. (Counting zero as positive only
    // made a line along the shared diagonal of a quad miss both of its triangles.)
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 3; ++i) {
        Vector4D edge = *points[(i + 1) % 3] - *points[i];
        // s is the triple product of the offset from origin to the corner, the edge, and the
        // direction. Its sign tells which side of that edge the line passes, and a line through
        // the inside gives one sign for all three edges.
        float s = (*points[i] - origin).pvect3D(edge).scal3D(direction);
        anyPositive |= s > 0;
        anyNegative |= s < 0;
        if (anyPositive && anyNegative) return false;
    }
    return true;
}

bool Triangle::checkNormals() const {
    Vector4D face = getNormal();
    for (const auto* n : normals) {
        // The scan stops at the first absent normal, so normals after a gap are not tested. A
        // normal at right angles to the face passes.
        if (!n) break;
        if (n->scal3D(face) < 0) return false;
    }
    return true;
}

void Triangle::dump() const {
    std::cout << "Points" << std::endl;
    for (const auto* p : points) p->dump();
    std::cout << "Normals" << std::endl;
    for (const auto* n : normals)
        if (n) n->dump();
}

bool Triangle::save(std::ostream& os) const {
    // Streams that format numbers differently from LineWriter get the same record written field by
    // field instead.
    if (!LineWriter::formatsLike(os)) return saveThroughStream(os);
    // One writer per thread is kept across calls and filled by appendTo before it writes to os.
    static thread_local LineWriter lines;
    appendTo(lines);
    const bool written = lines.writeTo(os);
    if (!written) std::cout << "Stream false" << std::endl;
    return written;
}

void Triangle::appendTo(LineWriter& lines) const {
    // Field order is the record that load reads: class name, hardness, ownership, twelve corner
    // components, then a presence flag for each normal followed by its four components, then a
    // material flag and code.
    lines.line(getInstanceClassName());
    lines.line(hardness).line(ownership);
    for (const auto* p : points) lines.line(p->x).line(p->y).line(p->z).line(p->w);
    for (const auto* n : normals) {
        if (n)
            lines.line(true).line(n->x).line(n->y).line(n->z).line(n->w);
        else
            lines.line(false);
    }
    if (material)
        lines.line(true).line(material->code);
    else
        lines.line(false);
}

bool Triangle::saveThroughStream(std::ostream& os) const {
    // The base record goes first. If it fails, the failure is reported but writing continues, and
    // the returned result includes it.
    bool ok = ISerializable::save(os);
    if (streamFailed(os)) std::cout << "Stream false" << std::endl;
    os << (hardness ? "1" : "0") << std::endl;
    os << (ownership ? "1" : "0") << std::endl;
    for (const auto* p : points) p->save(os);
    for (const auto* n : normals) {
        if (n) {
            os << "1" << std::endl;
            n->save(os);
        } else {
            os << "0" << std::endl;
        }
    }
    if (material)
        os << "1" << std::endl << material->code << std::endl;
    else
        os << "0" << std::endl;
    return ok && !streamFailed(os);
}

bool Triangle::load(std::istream& is) {
    // Each field is checked right after it is read, so a short or malformed record stops at the
    // first bad field and leaves the triangle partly filled.
    if (!ISerializable::load(is)) return false;
    is >> hardness;
    if (streamFailed(is)) {
        std::cout << "[ERROR] Loading Triangle - Hardness " << std::endl;
        return false;
    }
    // The flag is read to keep the text form, but a loaded triangle always owns the points it
    // was given: dropping ownership here would leak them and make the triangle unassignable.
    bool savedOwnership = true;
    is >> savedOwnership;
    if (streamFailed(is)) {
        std::cout << "[ERROR] Loading Triangle - Ownership " << std::endl;
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        if (!points[i]) points[i] = new Vector4D();
        (void)points[i]->load(is);
        if (streamFailed(is)) {
            std::cout << "[ERROR] Loading Triangle - Points loading " << i << std::endl;
            return false;
        }
    }
    for (int i = 0; i < 3; ++i) {
        bool present = false;
        is >> present;
        if (streamFailed(is)) {
            std::cout << "[ERROR] Loading Triangle - Normales loading check if available " << i
                      << std::endl;
            return false;
        }
        if (!present) {
            // A normal marked absent in the record removes any normal this triangle already had at
            // that corner.
            releaseNormal(i);
            continue;
        }
        if (!normals[i]) normals[i] = new Vector4D();
        (void)normals[i]->load(is);
        if (streamFailed(is)) {
            std::cout << "[ERROR] Loading Triangle - Normales loading are available " << i
                      << std::endl;
            return false;
        }
    }
    bool hasMaterial = false;
    is >> hasMaterial;
    // When the flag is false, material keeps whatever value it had before loading.
    if (hasMaterial) {
        unsigned int code = 0;
        is >> code;
        material = MaterialManager::getInstance()->getMaterialByCode(code);
    }
    return true;
}

}  // namespace velmur
