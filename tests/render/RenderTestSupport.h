#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "render/GLBaseStructure.h"
#include "render/GPattern.h"
#include "render/ShaderFragment.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderVertex.h"

namespace velmur::test {

// A made program from two source texts, or null (the half-built program is deleted).
inline ShaderProgramBase* buildProgram(const std::string& vertex, const std::string& fragment) {
    auto* program = new ShaderProgramBase();
    program->setVertexOwned(new ShaderVertex(vertex));
    program->setFragmentOwned(new ShaderFragment(fragment));
    if (program->make()) return program;
    delete program;
    return nullptr;
}

// One vertex of a test mesh.
struct Corner {
    float x, y, z;
    float nx = 0.0f, ny = 0.0f, nz = 1.0f;
    float u = 0.0f, v = 0.0f;
    int material = 0;
};

// Uploads the corners as triangles (indices 0, 1, 2, ...) into the structure.
inline void upload(GLBaseStructure& structure, const std::vector<Corner>& corners) {
    auto* vertices = new GPattern[corners.size()];
    auto* indices = new unsigned int[corners.size()];
    for (size_t i = 0; i < corners.size(); ++i) {
        const Corner& c = corners[i];
        vertices[i].x = c.x;
        vertices[i].y = c.y;
        vertices[i].z = c.z;
        vertices[i].nx = c.nx;
        vertices[i].ny = c.ny;
        vertices[i].nz = c.nz;
        vertices[i].setUV(c.u, c.v);
        vertices[i].setMaterialCode(c.material);
        indices[i] = static_cast<unsigned int>(i);
    }
    structure.make(vertices, static_cast<int>(corners.size()), indices,
                   static_cast<int>(corners.size()));
}

// A triangle that covers the whole clip-space square, in the plane z.
inline std::vector<Corner> screenTriangle(float z = 0.0f) {
    return {{-1.0f, -1.0f, z}, {3.0f, -1.0f, z}, {-1.0f, 3.0f, z}};
}

// Two triangles covering the clip-space square with texture coordinates 0..1.
inline std::vector<Corner> screenQuad() {
    return {{-1, -1, 0, 0, 0, 1, 0, 0}, {1, -1, 0, 0, 0, 1, 1, 0}, {1, 1, 0, 0, 0, 1, 1, 1},
            {-1, -1, 0, 0, 0, 1, 0, 0}, {1, 1, 0, 0, 0, 1, 1, 1},  {-1, 1, 0, 0, 0, 1, 0, 1}};
}

// Index of the first line (from `from`) that starts with the prefix, or -1.
inline int findLine(const std::vector<std::string>& lines, const std::string& prefix,
                    int from = 0) {
    for (int i = from; i < static_cast<int>(lines.size()); ++i)
        if (lines[i].compare(0, prefix.size(), prefix) == 0) return i;
    return -1;
}

// True when lines starting with the prefixes appear in this order.
inline bool linesInOrder(const std::vector<std::string>& lines,
                         std::initializer_list<std::string> prefixes) {
    int at = 0;
    for (const std::string& prefix : prefixes) {
        at = findLine(lines, prefix, at);
        if (at < 0) return false;
        ++at;
    }
    return true;
}

}  // namespace velmur::test
