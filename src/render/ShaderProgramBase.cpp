/*
 * Fills in the ShaderProgram hooks with fixed names: four vertex attributes are bound to locations
 * 0 to 3 before linking, and after linking a table of uniform names is resolved into the location
 * fields through member pointers. Each setter records its argument in a member and sends it at
 * once to the program current in GL, so the program should be in use when they are called. Missing
 * uniforms are not fatal: their locations stay -1, a warning is printed, and GL ignores uploads to
 * location -1. dump() prints the locations and the recorded values.
 */
#include "render/ShaderProgramBase.h"

#include <iostream>
#include <vector>

#include "math/Matrix4D.h"
#include "math/Vector4D.h"

namespace velmur {

namespace {

// One uniform to resolve: its GLSL name, the ShaderProgramBase field that receives its location,
// and the message printed when the name is not found.
struct UniformBinding {
    const char* name;
    int ShaderProgramBase::*location;
    const char* warning;
};

// Looked up in this order after linking.
const UniformBinding kUniforms[] = {
    {"projection", &ShaderProgramBase::projectMatrixLoc, "[Warning] binding of projection failed"},
    {"modelview", &ShaderProgramBase::modelviewMatrixLoc, "[Warning] binding of modelview failed"},
    {"refObject", &ShaderProgramBase::objectMatrixLoc, "[Warning] binding of matrix object failed"},
    {"light", &ShaderProgramBase::lightVecLoc, "[Warning] binding of light vector failed"},
    {"time", &ShaderProgramBase::timeElapseLoc, "[Warning] binding of time elapse failed"},
    {"camera", &ShaderProgramBase::cameraVecLoc, "[Warning] binding of camera vector failed"},
    {"textureSampler", &ShaderProgramBase::textureSamplerLoc,
     "[Warning] binding of textureSampler int failed"},
    {"phong", &ShaderProgramBase::phongVecLoc, "[Warning] binding of phong vector failed"},
    {"fogcolor", &ShaderProgramBase::fogVecLoc, "[Warning] binding of fog vector failed"},
    {"fogstart", &ShaderProgramBase::fogStartLoc, "[Warning] binding of fog start failed"},
    {"fogend", &ShaderProgramBase::fogEndLoc, "[Warning] binding of fog end failed"},
    {"color1", &ShaderProgramBase::col1VecLoc, "[Warning] binding of color1 failed"},
    {"color2", &ShaderProgramBase::col2VecLoc, "[Warning] binding of color2 failed"},
    {"color3", &ShaderProgramBase::col3VecLoc, "[Warning] binding of color3 failed"},
};

// The array index is the attribute location bound to each name; for example, in_UV goes to 2.
const char* const kAttributes[] = {"in_Position", "in_Normal", "in_UV", "in_Material"};

// A null pointer prints as 0; a matrix is flushed rather than ended with a newline.
void dumpMatrix(const char* label, const Matrix4D* matrix) {
    std::cout << label;
    if (matrix == nullptr)
        std::cout << "0" << std::endl;
    else
        std::cout << *matrix << std::flush;
}

void dumpVector(const char* label, const Vector4D* vector) {
    std::cout << label;
    if (vector == nullptr)
        std::cout << "0";
    else
        std::cout << *vector;
    std::cout << std::endl;
}

}  // namespace

ShaderProgramBase::~ShaderProgramBase() = default;

// Runs from make() before linking; it cannot fail, so it always returns true.
bool ShaderProgramBase::bindAttributes() {
    for (unsigned int index = 0; index < 4; ++index) bindAttribLocation(index, kAttributes[index]);
    return true;
}

bool ShaderProgramBase::bindUniforms() {
    for (const UniformBinding& uniform : kUniforms) {
        // Writes through the member pointer, so the table alone decides which field receives which
        // location.
        this->*uniform.location = getUniformLocation(uniform.name);
        // A name that is missing or unused in the GLSL yields -1: the warning is printed, the
        // field keeps -1, and binding still succeeds.
        if (this->*uniform.location == -1) std::cout << uniform.warning << std::endl;
    }
    if (verbose) {
        std::cout << "--------------------------------------------------- Start values At binding "
                     "---------------------------"
                  << std::endl;
        dump();
        std::cout << "--------------------------------------------------- End values At binding "
                     "---------------------------"
                  << std::endl;
    }
    return true;
}

bool ShaderProgramBase::checkAttributeBinding() {
    int locations[4];
    // After linking, GL reports -1 for an attribute the shader does not use, so such an attribute
    // is always flagged below.
    for (int index = 0; index < 4; ++index) {
        locations[index] = getAttribLocation(kAttributes[index]);
        if (verbose)
            std::cout << "[Information] Attrib location for " << kAttributes[index] << ": "
                      << static_cast<unsigned int>(locations[index]) << std::endl;
    }
    // Only a mismatch with the bound index is reported, and the check never makes make() fail.
    for (int index = 0; index < 4; ++index)
        if (locations[index] != index)
            std::cout << "[Warning] binding of attribute " << kAttributes[index] << " failed"
                      << std::endl;
    return true;
}

void ShaderProgramBase::dump() {
    ShaderProgram::dump();
    std::cout << "projectMatrixLoc: " << projectMatrixLoc << std::endl;
    std::cout << "modelviewMatrixLoc: " << modelviewMatrixLoc << std::endl;
    std::cout << "objectMatrixLoc: " << objectMatrixLoc << std::endl;
    std::cout << "lightVecLoc: " << lightVecLoc << std::endl;
    std::cout << "cameraVecLoc: " << cameraVecLoc << std::endl;
    std::cout << "phongVecLoc: " << phongVecLoc << std::endl;
    std::cout << "textureSamplerLoc: " << textureSamplerLoc << std::endl;
    std::cout << "fogVecLoc: " << fogVecLoc << std::endl;
    std::cout << "fogEndLoc: " << fogEndLoc << std::endl;
    std::cout << "fogStartLoc: " << fogStartLoc << std::endl;
    std::cout << "timeElapseLoc: " << timeElapseLoc << std::endl;
    std::cout << "col1VecLoc: " << col1VecLoc << std::endl;
    std::cout << "col2VecLoc: " << col2VecLoc << std::endl;
    std::cout << "col3VecLoc: " << col3VecLoc << std::endl;
    dumpMatrix("pProjection: ", pProjection);
    dumpMatrix("pView: ", pView);
    dumpMatrix("pMObject: ", pMObject);
    dumpVector("pVecLight: ", pVecLight);
    dumpVector("pVecCamera: ", pVecCamera);
    std::cout << "textureSampler: " << textureSampler << std::endl;
    dumpVector("pVecPhong: ", pVecPhong);
    dumpVector("pVecFogColor: ", pVecFogColor);
    std::cout << "fogEnd: " << fogEnd << std::endl;
    std::cout << "fogStart: " << fogStart << std::endl;
}

// The pointer is kept for dump() and, for the view matrix, for updateView(), so the object must
// outlive its use; null is recorded but nothing is sent.
void ShaderProgramBase::setMatrixProjection(Matrix4D* matrix) {
    pProjection = matrix;
    // One matrix, not transposed: m is sent in the order in which it is stored.
    if (matrix != nullptr) uniformMatrix4fv(projectMatrixLoc, 1, 0, matrix->m);
}

void ShaderProgramBase::setMatrixView(Matrix4D* matrix) {
    pView = matrix;
    if (matrix != nullptr) uniformMatrix4fv(modelviewMatrixLoc, 1, 0, matrix->m);
}

void ShaderProgramBase::setMatrixObject(Matrix4D* matrix) {
    pMObject = matrix;
    if (matrix != nullptr) uniformMatrix4fv(objectMatrixLoc, 1, 0, matrix->m);
}

// Useful after the view matrix was changed in place, since setMatrixView sent only its contents at
// that time.
void ShaderProgramBase::updateView() {
    if (pView != nullptr) uniformMatrix4fv(modelviewMatrixLoc, 1, 0, pView->m);
}

void ShaderProgramBase::setLight(Vector4D* light) {
    pVecLight = light;
    // uniform3fv reads three floats starting at x, so w is not sent; x, y and z must lie next to
    // each other in the vector.
    if (light != nullptr) uniform3fv(lightVecLoc, 1, &light->x);
}

void ShaderProgramBase::setCamera(Vector4D* camera) {
    pVecCamera = camera;
    if (camera != nullptr) uniform3fv(cameraVecLoc, 1, &camera->x);
}

void ShaderProgramBase::setPhong(Vector4D* phong) {
    pVecPhong = phong;
    // Unlike light and camera, all four components starting at x are sent.
    if (phong != nullptr) uniform4fv(phongVecLoc, 1, &phong->x);
}

void ShaderProgramBase::setFogColor(Vector4D* color) {
    pVecFogColor = color;
    if (color != nullptr) uniform4fv(fogVecLoc, 1, &color->x);
}

void ShaderProgramBase::setFogEnd(float end) {
    fogEnd = end;
    // Sent even when fogEndLoc is -1, which GL ignores; the value is still recorded.
    uniform1f(fogEndLoc, end);
}

void ShaderProgramBase::setFogStart(float start) {
    fogStart = start;
    uniform1f(fogStartLoc, start);
}

void ShaderProgramBase::setTextureSampler(int unit) {
    textureSampler = unit;
    // The unit is recorded before the check, so dump() shows it even when nothing was sent.
    if (textureSamplerLoc == -1) {
        std::cout << "[Warning] attempt to change unmapped texture sampler in shaderprogram"
                  << std::endl;
        return;
    }
    uniform1i(textureSamplerLoc, unit);
}

void ShaderProgramBase::setTimeElapse(float time) {
    // With no time uniform, only a nonzero time is reported; a time of 0 passes silently.
    if (timeElapseLoc != -1)
        uniform1f(timeElapseLoc, time);
    else if (time != 0.0f)
        std::cout << "ERREUR" << std::endl;
}

void ShaderProgramBase::setColors(Vector4D* color1, Vector4D* color2, Vector4D* color3) {
    // Each colour is skipped on its own when it is null or unmapped, so setColors(c, nullptr,
    // nullptr) sets only color1.
    if (color1 != nullptr && col1VecLoc != -1) uniform4fv(col1VecLoc, 1, &color1->x);
    if (color2 != nullptr && col2VecLoc != -1) uniform4fv(col2VecLoc, 1, &color2->x);
    if (color3 != nullptr && col3VecLoc != -1) uniform4fv(col3VecLoc, 1, &color3->x);
}

void ShaderProgramBase::setColors(Vector4D* colors, unsigned int n) {
    // Looked up on every call rather than cached by bindUniforms, and its location is printed each
    // time.
    int location = getUniformLocation("colors");
    std::cout << "colors location: " << location << std::endl;
    std::vector<float> values;
    // Packs n vectors into 4n floats in x, y, z, w order: n = 3 gives 12 floats, sent as 3 vec4
    // values.
    values.reserve(4 * n);
    for (unsigned int i = 0; i < n; ++i) {
        values.push_back(colors[i].x);
        values.push_back(colors[i].y);
        values.push_back(colors[i].z);
        values.push_back(colors[i].w);
    }
    uniform4fv(location, static_cast<int>(n), values.data());
}

}  // namespace velmur
