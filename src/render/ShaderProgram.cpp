/*
 * Wraps a GL program built from one vertex and one fragment shader, using GL entry points that the
 * static init() must fetch before any other call reaches GL. make() compiles both shaders, creates
 * the program, lets the subclass bind attribute locations, links, and then lets the subclass look
 * up uniforms. Each shader slot carries an ownership flag: owned shaders are detached and deleted
 * when replaced or when the program is destroyed. Whenever GL is left with no current program, the
 * installed ShaderProgramManager is told, so that its record of the current program stays true.
 */
#include "render/ShaderProgram.h"

#include <iostream>

#include "render/GLHeaders.h"
#include "render/OpenGLError.h"
#include "render/ShaderFragment.h"
#include "render/ShaderProgramManager.h"
#include "render/ShaderVertex.h"

namespace velmur {

namespace {

// Entry points shared by all programs; each stays null until init() fetches it.
PFNGLCREATEPROGRAMPROC pglCreateProgram = nullptr;
PFNGLATTACHSHADERPROC pglAttachShader = nullptr;
PFNGLDETACHSHADERPROC pglDetachShader = nullptr;
PFNGLLINKPROGRAMPROC pglLinkProgram = nullptr;
PFNGLUSEPROGRAMPROC pglUseProgram = nullptr;
PFNGLGETPROGRAMIVPROC pglGetProgramiv = nullptr;
PFNGLDELETEPROGRAMPROC pglDeleteProgram = nullptr;
PFNGLGETUNIFORMLOCATIONPROC pglGetUniformLocation = nullptr;
PFNGLUNIFORMMATRIX4FVPROC pglUniformMatrix4fv = nullptr;
PFNGLGETATTRIBLOCATIONPROC pglGetAttribLocation = nullptr;
PFNGLUNIFORM1IPROC pglUniform1i = nullptr;
PFNGLUNIFORM1FPROC pglUniform1f = nullptr;
PFNGLUNIFORM3FVPROC pglUniform3fv = nullptr;
PFNGLUNIFORM4FVPROC pglUniform4fv = nullptr;
PFNGLBINDATTRIBLOCATIONPROC pglBindAttribLocation = nullptr;

}  // namespace

ShaderProgram::ShaderProgram() = default;

bool ShaderProgram::init() {
    // Stops at the first entry point not found, which leaves the later ones null.
    return fetchGLProc(pglCreateProgram, "glCreateProgram") &&
           fetchGLProc(pglAttachShader, "glAttachShader") &&
           fetchGLProc(pglDetachShader, "glDetachShader") &&
           fetchGLProc(pglLinkProgram, "glLinkProgram") &&
           fetchGLProc(pglUseProgram, "glUseProgram") &&
           fetchGLProc(pglGetProgramiv, "glGetProgramiv") &&
           fetchGLProc(pglDeleteProgram, "glDeleteProgram") &&
           fetchGLProc(pglGetUniformLocation, "glGetUniformLocation") &&
           fetchGLProc(pglUniformMatrix4fv, "glUniformMatrix4fv") &&
           fetchGLProc(pglGetAttribLocation, "glGetAttribLocation") &&
           fetchGLProc(pglUniform1i, "glUniform1i") && fetchGLProc(pglUniform1f, "glUniform1f") &&
           fetchGLProc(pglUniform3fv, "glUniform3fv") &&
           fetchGLProc(pglUniform4fv, "glUniform4fv") &&
           fetchGLProc(pglBindAttribLocation, "glBindAttribLocation");
}

ShaderProgram::~ShaderProgram() {
    // A program that never met a GL context has nothing to unbind.
    if (pglUseProgram != nullptr) pglUseProgram(0);
    // The manager may record this program as current; clearing that keeps a dangling pointer out
    // of its record.
    programUnbound();
    if (vertexOwned && vertex != nullptr) discardShader(vertex);
    if (fragmentOwned && fragment != nullptr) discardShader(fragment);
    // Shaders are detached above, before the program object is deleted; a program whose make()
    // failed after creation still has a name and is deleted here.
    if (programName != 0) pglDeleteProgram(programName);
}

void ShaderProgram::programUnbound() {
    if (ShaderProgramManager* manager = ShaderProgramManager::getInstance())
        manager->forgetCurrentProgram();
}

void ShaderProgram::discardShader(Shader* shader) {
    // A shader that was never made has no GL object to detach.
    if (programName != 0 && shader->getShaderRaw() != 0)
        pglDetachShader(programName, shader->getShaderRaw());
    delete shader;
}

bool ShaderProgram::checkAttributeBinding() { return true; }

void ShaderProgram::dump() {
    std::cout << "program: " << programName << std::endl;
    std::cout << "codeName: " << codeName << std::endl;
}

// An owned shader already in the slot is detached and deleted first; from then on this program
// deletes the new one along with itself.
void ShaderProgram::setVertexOwned(ShaderVertex* shader) {
    if (vertexOwned && vertex != nullptr) discardShader(vertex);
    vertex = shader;
    vertexOwned = true;
}

void ShaderProgram::setFragmentOwned(ShaderFragment* shader) {
    if (fragmentOwned && fragment != nullptr) discardShader(fragment);
    fragment = shader;
    fragmentOwned = true;
}

// The caller keeps ownership of the new shader, but an owned predecessor is still discarded here.
void ShaderProgram::setVertex(ShaderVertex* shader) {
    if (vertexOwned && vertex != nullptr) discardShader(vertex);
    vertex = shader;
    vertexOwned = false;
}

void ShaderProgram::setFragment(ShaderFragment* shader) {
    if (fragmentOwned && fragment != nullptr) discardShader(fragment);
    fragment = shader;
    fragmentOwned = false;
}

// Detaches and deletes the current vertex shader and empties the slot; nothing happens when the
// slot is already empty.
void ShaderProgram::releaseVertex() {
    if (vertex == nullptr) return;
    discardShader(vertex);
    vertex = nullptr;
}

void ShaderProgram::releaseFragment() {
    if (fragment == nullptr) return;
    discardShader(fragment);
    fragment = nullptr;
}

// Order matters: attribute locations are bound between attaching and linking because GL applies
// glBindAttribLocation only at link time, and uniforms are looked up after linking because their
// locations exist only then.
bool ShaderProgram::make() {
    if (vertex == nullptr) {
        std::cout << "[Error] failed to use vertices shader" << std::endl;
        return false;
    }
    if (fragment == nullptr) {
        std::cout << "[Error] failed to use fragment shader" << std::endl;
        return false;
    }
    if (!vertex->make()) {
        std::cout << "[Error] failed to make vertices shader" << std::endl;
        return false;
    }
    if (!fragment->make()) {
        std::cout << "[Error] failed to make fragment shader" << std::endl;
        return false;
    }
    programName = pglCreateProgram();
    // A zero name means GL could not create the program.
    if (programName == 0) return false;
    pglAttachShader(programName, vertex->getShaderRaw());
    pglAttachShader(programName, fragment->getShaderRaw());
    if (!bindAttributes()) return false;

    pglLinkProgram(programName);
    GLint status = 0;
    pglGetProgramiv(programName, GL_LINK_STATUS, &status);
    // GL reports a successful link as GL_TRUE, which is 1; on failure the info log is dumped
    // through OpenGLError.
    if (status != 1) {
        std::cout << "[Error] failed to link shader program" << std::endl;
        OpenGLError error;
        error.setProgram(programName);
        error.dump();
        return false;
    }
    // Either subclass hook can still turn a linked program into a failure of make().
    if (!bindUniforms()) return false;
    return checkAttributeBinding();
}

// Binds without telling the manager; ShaderProgramManager::useProgram records the current program
// and then calls this.
void ShaderProgram::use() { pglUseProgram(programName); }

void ShaderProgram::unUse() {
    // The manager is cleared too, so that its next useProgram of this same program is not skipped
    // as redundant.
    pglUseProgram(0);
    programUnbound();
}

// Returns -1 when the linked program has no active uniform of that name.
int ShaderProgram::getUniformLocation(const char* name) {
    return pglGetUniformLocation(programName, name);
}

int ShaderProgram::getAttribLocation(const char* name) {
    return pglGetAttribLocation(programName, name);
}

void ShaderProgram::bindAttribLocation(unsigned int index, const char* name) {
    pglBindAttribLocation(programName, index, name);
}

void ShaderProgram::uniformMatrix4fv(int location, int count, unsigned char transpose,
                                     const float* values) {
    pglUniformMatrix4fv(location, count, transpose, values);
}

void ShaderProgram::uniform1f(int location, float value) { pglUniform1f(location, value); }

void ShaderProgram::uniform1i(int location, int value) { pglUniform1i(location, value); }

void ShaderProgram::uniform3fv(int location, int count, const float* values) {
    pglUniform3fv(location, count, values);
}

void ShaderProgram::uniform4fv(int location, int count, const float* values) {
    pglUniform4fv(location, count, values);
}

}  // namespace velmur
