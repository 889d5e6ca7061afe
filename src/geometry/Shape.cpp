/*
 * Holds a mesh as a list of heap triangles that it owns, built through addTriangle, addQuad and
 * generateCube and reshaped by fuse and unfuse, which cancel equal faces and append the rest. A
 * triangle leaving the list is first unlinked or detached, then erased, and deleted unless it is
 * handed to the caller. Queries give the bounding box, the lowest box corner and the nearest face
 * hit by a line; equality treats both meshes as unordered collections of faces. save writes a
 * count then each triangle; load reads that layout back and appends.
 */
#include "geometry/Shape.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/LineWriter.h"

namespace velmur {

const char* Shape::className = "Shape";

namespace {

bool streamFailed(const std::ios& stream) { return stream.fail() || stream.bad(); }

// Buffered plain triangles are flushed whenever the LineWriter's size reaches 65536.
const size_t writeChunk = 1 << 16;

}  // namespace

// Each triangle is copied, so the two shapes never share one.
Shape::Shape(const Shape& other) : ISerializable(other) {
    for (const Triangle* t : other.triangles) triangles.push_back(new Triangle(*t));
}

Shape& Shape::operator=(const Shape& other) {
    if (this == &other) return *this;
    ISerializable::operator=(other);
    // clear deletes this mesh's triangles; the self-assignment test above keeps it from deleting
    // the very faces about to be copied.
    clear();
    copyTriangles(other.triangles);
    return *this;
}

Shape::~Shape() { releaseTriangles(); }

void Shape::releaseTriangles() {
    unlinkAllTriangles();
    for (Triangle* t : triangles) delete t;
    triangles.clear();
}

// Deletes every triangle whose drawn flag is false and returns how many; erase yields the next
// iterator, so the loop advances by hand only on kept faces.
size_t Shape::eraseUndrawnTriangles() {
    size_t erased = 0;
    for (auto it = triangles.begin(); it != triangles.end();) {
        if ((*it)->drawn) {
            ++it;
            continue;
        }
        Triangle* doomed = *it;
        unlinkTriangle(doomed);
        it = triangles.erase(it);
        delete doomed;
        ++erased;
    }
    return erased;
}

void Shape::clear() { releaseTriangles(); }

void Shape::addTriangle(Triangle* t) { triangles.push_back(t); }

// Unlike eraseTriangle, the removed triangle is not deleted: it goes back to the caller, who then
// owns it. False when t is not in this mesh.
bool Shape::removeTriangle(Triangle* t) {
    auto found = std::find(triangles.begin(), triangles.end(), t);
    if (found == triangles.end()) return false;
    detachTriangle(t);
    triangles.erase(found);
    return true;
}

// Finds by value with Triangle's equality, not by pointer, and deletes only the first match.
bool Shape::eraseTriangle(const Triangle& t) {
    auto found = std::find_if(triangles.begin(), triangles.end(),
                              [&](const Triangle* u) { return *u == t; });
    if (found == triangles.end()) return false;
    Triangle* doomed = *found;
    unlinkTriangle(doomed);
    triangles.erase(found);
    delete doomed;
    return true;
}

bool Shape::hasTriangle(const Triangle& t) const {
    return std::any_of(triangles.begin(), triangles.end(),
                       [&](const Triangle* u) { return *u == t; });
}

void Shape::copyTriangles(const std::list<Triangle*>& source) {
    for (const Triangle* t : source) addTriangle(new Triangle(*t));
}

// The float and bool arguments are ignored; the quad gets no material and no normals.
void Shape::addQuad(const Vector4D& a, const Vector4D& b, const Vector4D& c, const Vector4D& d,
                    float, bool) {
    addQuad(a, b, c, d, nullptr, false, nullptr, nullptr, nullptr, nullptr);
}

void Shape::addQuad(const Vector4D& a, const Vector4D& b, const Vector4D& c, const Vector4D& d,
                    const Material* m, bool, const Vector4D* na, const Vector4D* nb,
                    const Vector4D* nc, const Vector4D* nd) {
    // A quad with two equal consecutive corners is a single triangle.
    if (a == b || b == c) {
        // Example: a == b gives (a, c, d), dropping the repeated corner while keeping the winding;
        // each normal pointer follows its corner.
        addTriangle(new Triangle(a, c, d, m, na, nc, nd));
    } else if (c == d) {
        addTriangle(new Triangle(a, b, d, m, na, nb, nd));
    } else if (d == a) {
        addTriangle(new Triangle(a, b, c, m, na, nb, nc));
    } else {
        // Four distinct corners split along the a–c diagonal into (a, b, c) and (c, d, a), both
        // wound like the quad.
        addTriangle(new Triangle(a, b, c, m, na, nb, nc));
        addTriangle(new Triangle(c, d, a, m, nc, nd, na));
    }
}

// Unit cube from (0, 0, 0) to (1, 1, 1): six quads, twelve triangles, each wound so its normal
// points out; for z = 0, (c2 − c0) × (c3 − c0) = (0, 0, −1). The caller owns the result.
Shape* Shape::generateCube() {
    const Vector4D c0(0, 0, 0, 1), c1(1, 0, 0, 1), c2(0, 1, 0, 1), c3(1, 1, 0, 1);
    const Vector4D c4(0, 0, 1, 1), c5(1, 0, 1, 1), c6(0, 1, 1, 1), c7(1, 1, 1, 1);
    auto* cube = new Shape();
    auto quad = [cube](const Vector4D& a, const Vector4D& b, const Vector4D& c, const Vector4D& d) {
        cube->addQuad(a, b, c, d, nullptr, false, nullptr, nullptr, nullptr, nullptr);
    };
    quad(c0, c2, c3, c1);  // z = 0
    quad(c4, c5, c7, c6);  // z = 1
    quad(c0, c1, c5, c4);  // y = 0
    quad(c6, c7, c3, c2);  // y = 1
    quad(c2, c0, c4, c6);  // x = 0
    quad(c1, c3, c7, c5);  // x = 1
    return cube;
}

// fuse and unfuse differ only in that unfuse appends reversed copies of the faces it does not
// cancel.
void Shape::fuse(const Shape& other, FaceChanges* changes) { mergeFaces(other, false, changes); }

void Shape::unfuse(const Shape& other, FaceChanges* changes) { mergeFaces(other, true, changes); }

// For each face t of other, in order: the first face of this mesh equal to t is deleted, or, when
// there is none, a copy of t (reversed for unfuse) is appended. Scanning the whole mesh once per
// face of other is memory-bound on large meshes, so the mesh is read once: the faces equal to some
// face of other are collected with the faces they match, and the sequence above is replayed on
// that short list. Copies appended along the way come after every original face, as in the list.
void Shape::mergeFaces(const Shape& other, bool reverseMissing, FaceChanges* changes) {
    // Merging a mesh with itself would erase faces of other while reading them, so a copy is
    // merged instead.
    if (&other == this) {
        Shape snapshot(other);
        mergeFaces(snapshot, reverseMissing, changes);
        return;
    }
    const std::vector<const Triangle*> incoming(other.triangles.begin(), other.triangles.end());
    if (incoming.empty()) return;

    struct Candidate {
        std::list<Triangle*>::iterator at;
        std::vector<bool> matches;  // by index in incoming
        bool taken = false;
    };
    // A face equal to an incoming face has its first corner within the tolerance of some
    // incoming corner (at most 0.0001, relative above magnitude 1): faces whose first corner lies
    // outside the incoming box widened by that much cannot match and are not compared. The test
    // is written so that a NaN coordinate is never rejected here.
    Vector4D low = *incoming.front()->points[0], high = low;
    for (const Triangle* t : incoming) {
        for (const Vector4D* p : t->points) {
            low.minimize(*p);
            high.maximize(*p);
        }
    }
    // reach is at least 1, so the margin is absolute near the origin and relative far from it: a
    // box within ±1 gives 1.01e-4, a coordinate of 1000 gives about 0.101. The factor 1.01 keeps
    // the margin a little above the tolerance.
    float reach = 1.0f;
    for (float v : {low.x, low.y, low.z, high.x, high.y, high.z})
        reach = std::max(reach, std::abs(v));
    const float margin = 1.01e-4f * reach;
    low -= Vector4D(margin, margin, margin, 0.0f);
    high += Vector4D(margin, margin, margin, 0.0f);
    auto outside = [&](const Vector4D& p) {
        return p.x < low.x || p.x > high.x || p.y < low.y || p.y > high.y || p.z < low.z ||
               p.z > high.z;
    };

    std::vector<Candidate> candidates;
    // One scratch vector serves every face and is copied into a candidate only when the face
    // matches at least one incoming face.
    std::vector<bool> matches(incoming.size());
    for (auto it = triangles.begin(); it != triangles.end(); ++it) {
        if (outside(*(*it)->points[0])) continue;
        bool any = false;
        for (size_t k = 0; k < incoming.size(); ++k) {
            matches[k] = **it == *incoming[k];
            any = any || matches[k];
        }
        if (any) candidates.push_back({it, matches});
    }

    std::vector<Triangle*> added;
    // Candidates are in list order, so the first untaken one matching face k is the first equal
    // face the plain sequence would find; taken keeps a face from being cancelled twice.
    for (size_t k = 0; k < incoming.size(); ++k) {
        auto original = std::find_if(candidates.begin(), candidates.end(),
                                     [k](const Candidate& c) { return !c.taken && c.matches[k]; });
        if (original != candidates.end()) {
            original->taken = true;
            Triangle* doomed = *original->at;
            unlinkTriangle(doomed);
            triangles.erase(original->at);
            // With changes the removed triangle is not deleted: ownership passes to
            // changes->removed.
            if (changes != nullptr)
                changes->removed.emplace_back(doomed);
            else
                delete doomed;
            continue;
        }
        // No original left: a copy appended earlier in this call for an equal incoming face
        // cancels instead, as it would in the plain sequence, where copies follow every original.
        auto copy = std::find_if(added.begin(), added.end(),
                                 [&](const Triangle* u) { return *u == *incoming[k]; });
        if (copy != added.end()) {
            Triangle* doomed = *copy;
            added.erase(copy);
            // Copies sit at the end of the list, so the search runs backwards;
            // std::next(at).base() is the forward iterator of the same element.
            auto at = std::find(triangles.rbegin(), triangles.rend(), doomed);
            unlinkTriangle(doomed);
            triangles.erase(std::next(at).base());
            delete doomed;
            continue;
        }
        auto* face = new Triangle(*incoming[k]);
        if (reverseMissing) face->reverseOrientation();
        addTriangle(face);
        added.push_back(face);
    }
    // The copies that survive are reported; they stay in this mesh, which keeps owning them.
    if (changes != nullptr) changes->added.insert(changes->added.end(), added.begin(), added.end());
}

// Moves, without copying, every triangle of src whose material is m to the end of this mesh,
// keeping their order; a null src does nothing.
void Shape::drainShapeOfMaterial(Shape* src, const Material* m) {
    if (!src) return;
    if (src == this) {
        // Within one list the matches are spliced out to a side list and back onto the end, so the
        // loop never meets them again.
        std::list<Triangle*> moved;
        for (auto it = triangles.begin(); it != triangles.end();) {
            auto next = std::next(it);
            if ((*it)->material == m) moved.splice(moved.end(), triangles, it);
            it = next;
        }
        triangles.splice(triangles.end(), moved);
        return;
    }
    for (auto it = src->triangles.begin(); it != src->triangles.end();) {
        Triangle* t = *it;
        if (t->material != m) {
            ++it;
            continue;
        }
        src->detachTriangle(t);
        it = src->triangles.erase(it);
        addTriangle(t);
    }
}

void Shape::setMaterial(const Material* m) {
    for (Triangle* t : triangles) t->material = m;
}

void Shape::transform(const Matrix4D& m) {
    for (Triangle* t : triangles) t->transform(m);
}

void Shape::enlarge(float f) {
    Matrix4D m = Matrix4D::getI4();
    m.enlarge(f);
    transform(m);
}

// The box starts from the first triangle's limits rather than from zero, so it cannot take in the
// origin by accident; w is forced to 1 so both are points. False on an empty mesh, leaving min and
// max untouched.
bool Shape::getLimits(Vector4D& min, Vector4D& max) const {
    if (triangles.empty()) return false;
    triangles.front()->getLimits(min, max);
    for (const Triangle* t : triangles) {
        Vector4D low, high;
        t->getLimits(low, high);
        min.minimize(low);
        max.maximize(high);
    }
    min.w = 1.0f;
    max.w = 1.0f;
    return true;
}

// The result is the low corner of the bounding box of the triangle reaching lowest in y, so its x
// and z need not be a vertex; on equal y the earlier triangle wins.
bool Shape::getMinPointY(Vector4D& out) const {
    if (triangles.empty()) return false;
    bool first = true;
    for (const Triangle* t : triangles) {
        Vector4D low, high;
        t->getLimits(low, high);
        if (first || low.y < out.y) out = low;
        first = false;
    }
    out.w = 1.0f;
    return true;
}

bool Shape::isIntersectingBoundariesLine(const Vector4D& origin, const Vector4D& direction) {
    return std::any_of(triangles.begin(), triangles.end(),
                       [&](const Triangle* t) { return t->isIntersectingLine(origin, direction); });
}

// Among the faces the line crosses, keeps the one whose centre is nearest the origin, skipping
// faces behind it or facing away; a copy of that face goes to out.
bool Shape::getIntersectingLine(const Vector4D& origin, const Vector4D& direction, Triangle& out) {
    const Triangle* best = nullptr;
    float bestDistance = 0.0f;
    for (const Triangle* t : triangles) {
        if (!t->isIntersectingLine(origin, direction)) continue;
        Vector4D toCenter = t->getIsoBaryCenter() - origin;
        float distance = toCenter.norm3D();
        if (toCenter.scal3D(direction) < 0) continue;        // behind the origin
        if (direction.scal3D(t->getNormal()) > 0) continue;  // turns its back to the viewer
        if (!best || distance < bestDistance) {
            best = t;
            bestDistance = distance;
        }
    }
    if (!best) return false;
    out = *best;
    return true;
}

// Equal when each face of other matches a different face of this mesh, in any order; each match is
// removed so duplicates must pair up. Quadratic in the face count.
bool Shape::operator==(const Shape& other) const {
    if (other.triangles.empty()) return triangles.empty();
    if (triangles.size() != other.triangles.size()) return false;
    std::list<const Triangle*> unmatched(triangles.begin(), triangles.end());
    for (const Triangle* t : other.triangles) {
        auto match = std::find_if(unmatched.begin(), unmatched.end(),
                                  [&](const Triangle* u) { return *u == *t; });
        if (match == unmatched.end()) return false;
        unmatched.erase(match);
    }
    return true;
}

void Shape::dump() const {
    Object::dump();
    std::cout << "Nbre of triangle in Shape: " << triangles.size() << std::endl;
    for (const Triangle* t : triangles) t->dump();
}

// Layout: the base record, the count, then the triangles.
bool Shape::save(std::ostream& os) const {
    if (!ISerializable::save(os)) return false;
    os << triangles.size() << '\n';
    if (!LineWriter::formatsLike(os)) {
        bool ok = true;
        for (const Triangle* t : triangles) ok = t->save(os) && ok;
        return ok && !streamFailed(os);
    }
    // Plain triangles are gathered into large writes; a mesh holds hundreds of thousands.
    LineWriter lines;
    // ok gathers every failure, but writing still goes on to the last triangle.
    bool ok = true;
    for (const Triangle* t : triangles) {
        // Only exact Triangle objects go through the buffer; a derived triangle first flushes it,
        // so the output keeps the list order, then saves itself.
        if (typeid(*t) == typeid(Triangle)) {
            t->appendTo(lines);
            if (lines.size() >= writeChunk) ok = lines.writeTo(os) && ok;
        } else {
            ok = lines.writeTo(os) && ok;
            ok = t->save(os) && ok;
        }
    }
    ok = lines.writeTo(os) && ok;
    if (!ok) std::cout << "Stream false" << std::endl;
    return ok && !streamFailed(os);
}

// Appends to the triangles already held; on failure the ones read so far stay in the mesh.
bool Shape::load(std::istream& is) {
    if (!ISerializable::load(is) || streamFailed(is)) {
        std::cout << "[ERROR] Loading Shape - 1 " << std::endl;
        return false;
    }
    unsigned int count = 0;
    is >> count;
    if (streamFailed(is)) {
        std::cout << "[ERROR] Loading Shape - 2 " << std::endl;
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        std::string word;
        is >> word;
        // Each entry must start with the Triangle class name; anything else stops the load.
        if (word != Triangle::getClassName()) {
            std::cout << "[ERROR] inconsistency in class loading for Triangle in Shape"
                      << std::endl;
            return false;
        }
        auto* t = new Triangle();
        if (!t->load(is)) {
            delete t;
            std::cout << "[ERROR] loaded triangle: " << i << std::endl;
            return false;
        }
        if (streamFailed(is)) {
            delete t;
            std::cout << "[ERROR] result of stream loaded triangle: " << i << std::endl;
            return false;
        }
        addTriangle(t);
    }
    return true;
}

}  // namespace velmur
