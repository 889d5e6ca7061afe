#pragma once

#include "render/ShaderProgram.h"

namespace velmur {

class Matrix4D;
class Vector4D;

// The engine's program: the four vertex attributes of GPattern under fixed names and a fixed
// set of uniforms, each with its setter. Setters send to the program current in GL.
class ShaderProgramBase : public ShaderProgram {
public:
    ShaderProgramBase() = default;
    ~ShaderProgramBase() override;

    bool bindAttributes() override;
    bool bindUniforms() override;
    bool checkAttributeBinding() override;
    void dump() override;

    void setMatrixProjection(Matrix4D* matrix);
    void setMatrixView(Matrix4D* matrix);
    void setMatrixObject(Matrix4D* matrix);
    // Re-sends whatever the last view matrix given holds now.
    void updateView();
    void setLight(Vector4D* light);
    void setCamera(Vector4D* camera);
    void setPhong(Vector4D* phong);
    void setFogColor(Vector4D* color);
    void setFogEnd(float end);
    void setFogStart(float start);
    void setTextureSampler(int unit);
    void setTimeElapse(float time);
    void setColors(Vector4D* color1, Vector4D* color2, Vector4D* color3);
    // Sends n colours to the uniform array "colors", looked up on every call.
    void setColors(Vector4D* colors, unsigned int n);

    int projectMatrixLoc = -1;
    int modelviewMatrixLoc = -1;
    int objectMatrixLoc = -1;
    int cameraVecLoc = -1;
    int textureSamplerLoc = -1;
    int lightVecLoc = -1;
    int phongVecLoc = -1;
    int fogVecLoc = -1;
    int fogEndLoc = -1;
    int fogStartLoc = -1;
    int col1VecLoc = -1;
    int col2VecLoc = -1;
    int col3VecLoc = -1;
    int timeElapseLoc = -1;

    Matrix4D* pProjection = nullptr;
    Matrix4D* pView = nullptr;
    Matrix4D* pMObject = nullptr;
    Vector4D* pVecCamera = nullptr;
    Vector4D* pVecLight = nullptr;
    int textureSampler = 0;
    Vector4D* pVecPhong = nullptr;
    Vector4D* pVecFogColor = nullptr;
    float fogEnd = 100.0f;
    float fogStart = 10.0f;
};

}  // namespace velmur
