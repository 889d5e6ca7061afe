#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "scene/IObject3D.h"

namespace velmur {

class GLBaseStructure;
class ShaderProgramBase;
class Texture;

// A scene object that draws: its vertex arrays and buffers, the program it is drawn with, an
// optional texture, three colours and an age. draw() is the one place where an object's
// per-draw uniforms are set.
class Object3D : public IObject3D {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Object3D();
    // A new empty structure; the program, texture, age and colours are shared or copied.
    Object3D(const Object3D& other);
    ~Object3D() override;

    [[nodiscard]] bool load(std::istream& is) override;
    [[nodiscard]] bool save(std::ostream& os) const override;
    // Makes the program current; derived classes call it first, then fill the structure.
    bool make() override;
    void draw() override;
    // Draws index ranges (first, count) of another structure, which holds vertices in this
    // object's frame, with this object's program, placement and colours: one call for several
    // objects drawn alike.
    void drawRangesOf(GLBaseStructure& other, const std::vector<std::pair<int, int>>& ranges);
    void setAge(float value) override;
    // Sends the placement as "refObject"; clones substitute their own matrix.
    virtual void prepareDrawMatrix();
    virtual void setShaderProgram(ShaderProgramBase* program);
    virtual void setTexture(Texture* value);

    void releaseStructure();

    GLBaseStructure* structure;                  // owned
    ShaderProgramBase* shaderProgram = nullptr;  // not owned
    Texture* texture = nullptr;                  // not owned
    bool colored = false;
    Vector4D colors[3];
    float age = 0.0f;
    // Where the object stands among the components it may be drawn in one batch with (see
    // ComponentBatches), in its own frame; unset, the centre of its limits. A part of a larger
    // mesh that draws only some of its faces may have limits far from where it belongs.
    std::optional<Vector4D> batchPlace;

protected:
    // Sets this object's drawing state, runs drawCalls, and restores face culling.
    template <class DrawCalls>
    void drawInState(DrawCalls drawCalls);
    // Makes the program current through the manager (directly when there is none).
    static void useShaderProgram(ShaderProgramBase* program);
};

}  // namespace velmur
