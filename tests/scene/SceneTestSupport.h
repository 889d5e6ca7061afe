#pragma once

#include <sstream>
#include <string>

#include "geometry/GeometryTestSupport.h"
#include "geometry/Shape.h"
#include "math/MathAssertions.h"
#include "math/Matrix4D.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManagerBase.h"

namespace velmur::test {

inline Matrix4D translation(float x, float y, float z) {
    Matrix4D m = Matrix4D::getI4();
    m.translate3D(D(x, y, z));
    return m;
}

// The quad x0..x1 by y0..y1 in the plane z, facing +z (counter-clockwise seen from +z).
inline void addQuad(Shape& shape, float x0, float y0, float x1, float y1, float z = 0.0f,
                    const Material* m = nullptr) {
    shape.addQuad(P(x0, y0, z), P(x1, y0, z), P(x1, y1, z), P(x0, y1, z), m, false, nullptr,
                  nullptr, nullptr, nullptr);
}

inline Shape* quadShape(float x0, float y0, float x1, float y1, float z = 0.0f,
                        const Material* m = nullptr) {
    auto* shape = new Shape();
    addQuad(*shape, x0, y0, x1, y1, z, m);
    return shape;
}

// The text form that save() writes.
template <typename T>
std::string savedText(const T& object) {
    std::ostringstream out;
    EXPECT_TRUE(object.save(out));
    return out.str();
}

// A shader program manager holding an unmade program under the given name, for loads that look
// programs up by name without a GL context. Ends the manager when it goes.
class ProgramRegistry {
public:
    explicit ProgramRegistry(const std::string& name = "Plain") {
        EXPECT_EQ(ShaderProgramManager::getInstance(), nullptr);
        EXPECT_TRUE(ShaderProgramManagerBase::init());
        program = new ShaderProgramBase();
        program->codeName = name;
        ShaderProgramManager::getInstance()->getPrograms()[name] = program;
    }
    ~ProgramRegistry() { ShaderProgramManager::endService(); }
    ProgramRegistry(const ProgramRegistry&) = delete;
    ProgramRegistry& operator=(const ProgramRegistry&) = delete;

    ShaderProgramBase* program;  // owned by the manager
};

}  // namespace velmur::test
