#include "scene/Object3D.h"

#include <iostream>
#include <string>

#include "render/GLBaseStructure.h"
#include "render/GLHeaders.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "render/Texture.h"

namespace velmur {

const char* Object3D::className = "Object3D";

namespace {

// The program registered under name, or null; without a manager nothing is registered.
ShaderProgramBase* findProgram(const std::string& name) {
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    if (manager == nullptr) return nullptr;
    return dynamic_cast<ShaderProgramBase*>(manager->getProgram(name));
}

}  // namespace

Object3D::Object3D() : structure(new GLBaseStructure()) {}

Object3D::Object3D(const Object3D& other)
    : IObject3D(other),
      structure(new GLBaseStructure()),
      shaderProgram(other.shaderProgram),
      texture(other.texture),
      colored(other.colored),
      colors{other.colors[0], other.colors[1], other.colors[2]},
      age(other.age),
      batchPlace(other.batchPlace) {
    structure->setShaderProgram(shaderProgram);
}

Object3D::~Object3D() { releaseStructure(); }

void Object3D::releaseStructure() {
    delete structure;
    structure = nullptr;
}

void Object3D::useShaderProgram(ShaderProgramBase* program) {
    if (program == nullptr) return;
    if (ShaderProgramManager* manager = ShaderProgramManager::getInstance())
        manager->useProgram(program);
    else
        program->use();
}

void Object3D::setShaderProgram(ShaderProgramBase* program) {
    shaderProgram = program;
    if (structure != nullptr) structure->setShaderProgram(program);
}

void Object3D::setTexture(Texture* value) { texture = value; }

void Object3D::setAge(float value) { age = value; }

bool Object3D::make() {
    useShaderProgram(shaderProgram);
    return true;
}

void Object3D::prepareDrawMatrix() {
    // The program keeps the pointer; it must stay valid after this call.
    static Matrix4D identity = Matrix4D::getI4();
    shaderProgram->setMatrixObject(matrixObject != nullptr ? matrixObject : &identity);
}

template <class DrawCalls>
void Object3D::drawInState(DrawCalls drawCalls) {
    useShaderProgram(shaderProgram);
    prepareDrawMatrix();
    if (texture != nullptr) {
        shaderProgram->setTextureSampler(0);
        texture->activateDraw();
    }
    shaderProgram->setTimeElapse(age);
    if (colored) shaderProgram->setColors(&colors[0], &colors[1], &colors[2]);
    // Both sides for this object only: culling comes back as it was (F2 may have turned it off).
    const bool culling = !simpleSide && glIsEnabled(GL_CULL_FACE);
    if (culling) glDisable(GL_CULL_FACE);
    drawCalls();
    if (culling) glEnable(GL_CULL_FACE);
}

void Object3D::draw() {
    // Without a program there is nothing to draw with.
    if (!visible || shaderProgram == nullptr) return;
    if (structure == nullptr) {
        useShaderProgram(shaderProgram);
        prepareDrawMatrix();
        return;
    }
    // Nothing to draw (a cluster whose faces are all inside the building): no state is touched.
    if (structure->getIndexCount() == 0) return;
    drawInState([this] { structure->draw(); });
}

void Object3D::drawRangesOf(GLBaseStructure& other,
                            const std::vector<std::pair<int, int>>& ranges) {
    if (shaderProgram == nullptr || ranges.empty()) return;
    drawInState([&] {
        for (const auto& [first, count] : ranges) other.drawRange(first, count);
    });
}

bool Object3D::save(std::ostream& os) const {
    // The program is stored by name; a form without it could not be read back. Checked before
    // anything is written, so a refused object leaves no partial record.
    if (shaderProgram == nullptr || shaderProgram->codeName.empty()) {
        std::cout << "[ERROR] Object3D without shader program name not saved" << std::endl;
        return false;
    }
    if (!IObject3D::save(os)) return false;
    os << shaderProgram->codeName << '\n';
    return !os.fail();
}

bool Object3D::load(std::istream& is) {
    if (!IObject3D::load(is)) return false;
    std::string name;
    is >> name;
    if (is.fail()) std::cout << "[ERROR]3" << std::endl;
    if (ShaderProgramBase* program = findProgram(name)) {
        setShaderProgram(program);
        return true;
    }
    std::cout << "[ERROR] ShaderType not found in Object3D" << std::endl;
    std::cout << "[Information] dump of following information" << std::endl;
    for (int i = 0; i < 10; ++i) {
        std::string word;
        is >> word;
        std::cout << "[Information] [" << i << "]" << word << std::endl;
    }
    return false;
}

}  // namespace velmur
