#pragma once

#include <list>
#include <memory>
#include <string>

#include "core/IFactory.h"
#include "scene/Object3D.h"

namespace velmur {

class Material;
class Shape;

// The ordinary drawable mesh: owns a Shape and turns it, in make(), into flat-shaded vertex
// records, three per triangle. Answers picking in object space and can sort its triangles back
// to front for blended drawing.
class Shape3D : public Object3D {
public:
    // A triangle number and its distance to the eye, for reorganize().
    struct Index {
        int triangle;
        float distance;
    };
    // Greatest distance first.
    static bool compareIndexes(const Index& a, const Index& b) { return a.distance > b.distance; }

    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }
    static const char* defaultName;

    static IFactory factory;
    static ISerializable* create();
    static ISerializable* createCopy(const ISerializable& source);

    Shape3D();
    // Takes ownership of s.
    explicit Shape3D(Shape* s);
    // The drawing state of o, no shape.
    explicit Shape3D(const Object3D& o);
    // The drawing state, a copy of the mesh (textured faces stay textured), the name.
    Shape3D(const Shape3D& other);
    ~Shape3D() override;

    [[nodiscard]] bool load(std::istream& is) override;
    [[nodiscard]] bool save(std::ostream& os) const override;
    // What save writes before the mesh's own record; false, with nothing written, without a mesh.
    [[nodiscard]] bool saveHead(std::ostream& os) const;
    bool make() override;
    void transform(const Matrix4D& m) override;
    bool getIntersectingLine(const Vector4D& origin, const Vector4D& direction,
                             Triangle& out) override;
    void updateLimits() override;
    bool getMinPointY(Vector4D& out) const override;

    // Installs s (owned) in place of the current mesh; false when the object refuses that kind
    // of mesh, which then stays the caller's.
    virtual bool setShape(Shape* s);
    // Replaces the mesh by the triangles of src whose material is m, moved out of src.
    virtual void drainShapeOfMaterial(Shape* src, const Material* m);
    // Rewrites the index array so the triangles farthest from the eye come first; false while
    // some faces are not drawn.
    virtual bool reorganize(const Matrix4D& view);
    // Empties the structure and deletes the mesh.
    virtual bool clear();

    void releaseShape();
    // Picks through a grid of cubic cells of the given edge (object space) laid over the mesh:
    // the same face as the scan of every triangle, found by visiting only the cells along the
    // ray. Worth it for large meshes of small faces; zero turns it off. The grid is built at the
    // first pick and must be dropped with meshChanged() whenever triangles are added, removed or
    // moved other than through this object, or told of a fuse with facesChanged().
    void setPickCellSize(float edge);
    // Draws the faces that tile flat walls of cells of this edge as merged rectangles (see
    // SquareMerger); zero, the default, draws every face as it is.
    void setMergeCellSize(float edge) { mergeCellSize = edge; }
    void meshChanged();
    // The mesh was fused, with these changes: the grid follows them rather than being built
    // anew (it is dropped when that would cost more). The faces taken out are destroyed.
    void facesChanged(Shape::FaceChanges& changes);
    // As updateLimits, from the boxes the pick grid keeps, without visiting the faces; the mesh
    // must have changed only as the grid was told (see setPickCellSize).
    void updateLimitsFromPickGrid();
    void setVerticesCanChanged();
    void setIndicesCanChanged();

    Shape* shape = nullptr;  // owned
    std::string name;
    std::list<Index> indexes;
    bool textured = false;

protected:
    struct PickGrid;

    // The three vertex numbers make() gave the corners of triangle number i; false when they
    // are not known.
    virtual bool triangleVertices(int i, const Triangle& t, unsigned int out[3]) const;

private:
    // The mesh's inverse placement, kept while the placement stays the same.
    const Matrix4D* inversePlacement();
    bool pickThroughGrid(const Vector4D& origin, const Vector4D& direction, Triangle& out);

    float pickCellSize = 0.0f;
    float mergeCellSize = 0.0f;
    std::unique_ptr<PickGrid> pickGrid;
    bool inverseKnown = false;
    Matrix4D inversePlaced;
    Matrix4D invertedPlacement;
};

}  // namespace velmur
