/*
 * Holds the scene: a name-keyed registry of owned 3D objects, blended and plain draw lists, a
 * selection, a beam and an optional sky dome. It also holds the view, projection, light, fog and
 * Phong values that shader programs read. Setters only store a value and raise viewChanged or
 * parametersChanged. update() later recomputes the eye's position and direction, pushes the
 * flagged values to every ShaderProgramBase the manager holds, and hands the view to each element.
 * setup() must run once programs exist, to bind the Laser program and send every value. The
 * destructor deletes elements, dome and selection and clears shader pointers into this world.
 */
#include "world/World.h"

#include <iostream>

#include "geometry/Triangle.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "scene/IObject3D.h"

namespace velmur {

const char* World::className = "World";
float World::angleSinBack = -0.2f;
const char* const World::rootName = "<RootName>";

World::World() {
    // Selection and beam are members; setup() gives them their shader.
    createSelection();
    createBeam();
}

World::~World() {
    releaseObjects();
    // The world owns its dome and its copy of the picked face: both go with it.
    releaseSkyDome();
    releaseSelection();
    // Programs can outlive the world; pointers into its members must not be left behind.
    forgetParameters();
}

void World::dump() const {
    Object::dump();
    std::cout << "World elements: " << elements.size() << std::endl;
    for (const auto& [name, object] : elements)
        std::cout << name << " : " << object->getInstanceClassName() << std::endl;
    std::cout << "View:" << std::endl << view;
    std::cout << "Projection:" << std::endl << projection;
    std::cout << "Camera: " << camera << " / Direction: " << viewDirection << std::endl;
}

// ---------------------------------------------------------------------------------------------
// Registry

void World::getProtectedName(const std::string& name, std::string& out) {
    std::string candidate = name;
    while (elements.count(candidate) != 0) candidate = rootName + std::to_string(nameCounter++);
    out = candidate;
}

void World::addElement(const std::string& name, IObject3D* object) {
    std::string key;
    getProtectedName(name, key);
    // Never overwrites, since key is free.
    elements[key] = object;
}

void World::addElement(IObject3D* object) {
    // May still be renamed if a caller used the same generated name.
    addElement(rootName + std::to_string(nameCounter++), object);
}

void World::removeElement(const std::string& name) {
    auto found = elements.find(name);
    if (found == elements.end()) return;
    // The object lives on with whoever removed it: the selection must not keep pointing at it.
    if (found->second == selectedObject) selectedObject = nullptr;
    elements.erase(found);
}

void World::removeElement(IObject3D* object) {
    // Linear search; only the first entry holding object is removed.
    for (auto entry = elements.begin(); entry != elements.end(); ++entry) {
        if (entry->second == object) {
            if (object == selectedObject) selectedObject = nullptr;
            elements.erase(entry);
            return;
        }
    }
}

void World::removeRelatedElements(IObject3D* object) {
    std::list<IObject3D*> related;
    // Each part is removed from the draw list its elementType selects; the registry itself is left
    // as it is.
    object->supplyElements(related, 3);
    for (IObject3D* part : related) {
        if (part->elementType == 2)
            blendedElements.remove(part);
        else if (part->elementType == 1)
            plainElements.remove(part);
        else
            std::cout << "[ERROR] World removing element neither strictly BLENDED nor PLAIN"
                      << std::endl;
    }
}

void World::releaseObjects() {
    if (verbose) std::cout << "[information] World clean up objects" << std::endl;
    for (auto& [name, object] : elements) {
        if (verbose) std::cout << name << std::endl;
        // The registry owns its objects; the draw lists only point into them.
        delete object;
    }
    elements.clear();
    blendedElements.clear();
    plainElements.clear();
    blendedToDraw.clear();
    // Nulled so it cannot point at a deleted object.
    selectedObject = nullptr;
}

IObject3D* World::getElement(const std::string& name) const {
    auto found = elements.find(name);
    return found == elements.end() ? nullptr : found->second;
}

void World::setSkyDome(IObject3D* dome) {
    // Skipping the delete when the same dome is set again keeps it alive.
    if (skyDome != dome) delete skyDome;
    skyDome = dome;
}

void World::releaseSkyDome() {
    delete skyDome;
    skyDome = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Parameters

void World::setFogColor(const Vector4D& color) {
    fogColor = color;
    // Shaders get the new value only at the next update().
    parametersChanged = true;
}

void World::setFogStart(float start) {
    fogStart = start;
    parametersChanged = true;
}

void World::setFogEnd(float end) {
    fogEnd = end;
    parametersChanged = true;
}

void World::setMainLight(const Vector4D& light) {
    mainLight = light;
    parametersChanged = true;
}

void World::setPhong(const Vector4D& newPhong) {
    phong = newPhong;
    parametersChanged = true;
}

void World::setProjection(const Matrix4D& matrix) {
    projection = matrix;
    parametersChanged = true;
}

void World::setProjection(float fieldAngle, int viewWidth, int viewHeight, float nearDistance,
                          float farDistance) {
    fov = fieldAngle;
    width = viewWidth;
    height = viewHeight;
    near = nearDistance;
    far = farDistance;
    projection.setProjection(fov, static_cast<float>(width) / static_cast<float>(height), near,
                             far);
    parametersChanged = true;
}

void World::setView(const Matrix4D& matrix) {
    view = matrix;
    viewChanged = true;
}

// The view's translation column, in camera space: this equals the eye's world position only for an
// unrotated view; camera holds that.
Vector4D World::getPosition() const { return view.getColumn(3); }

void World::setPath(const std::string& newPath) {
    path = newPath;
    initializeShaderProgramManager();
}

void World::initializeShaderProgramManager() {
    if (ShaderProgramManager* manager = ShaderProgramManager::getInstance())
        manager->setPath(path + "Shaders/");
}

void World::forgetParameters() {
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    if (manager == nullptr) return;
    for (auto& [name, program] : manager->getPrograms()) {
        auto* base = dynamic_cast<ShaderProgramBase*>(program);
        if (base == nullptr) continue;
        // Only pointers into this world are cleared, so those set by another world stay.
        if (base->pProjection == &projection) base->pProjection = nullptr;
        if (base->pView == &view) base->pView = nullptr;
        if (base->pVecCamera == &camera) base->pVecCamera = nullptr;
        if (base->pVecLight == &mainLight) base->pVecLight = nullptr;
        if (base->pVecPhong == &phong) base->pVecPhong = nullptr;
        if (base->pVecFogColor == &fogColor) base->pVecFogColor = nullptr;
    }
}

void World::sendAll(ShaderProgramBase* program) {
    // Matrices and vectors go by address; fog start and end go by value, so changes to them must
    // be sent again.
    program->setMatrixProjection(&projection);
    program->setMatrixView(&view);
    program->setLight(&mainLight);
    program->setCamera(&camera);
    program->setPhong(&phong);
    program->setFogColor(&fogColor);
    program->setFogEnd(fogEnd);
    program->setFogStart(fogStart);
}

void World::initializeShaderProgram(ShaderProgramBase* program) {
    if (program == nullptr) return;
    if (ShaderProgramManager* manager = ShaderProgramManager::getInstance()) {
        // Resets the manager's record of the current program before making this one current.
        manager->forgetCurrentProgram();
        manager->useProgram(program);
    } else {
        program->use();
    }
    sendAll(program);
}

// ---------------------------------------------------------------------------------------------
// Camera

void World::moveIn(float distance) {
    view.translate3D(Vector4D(0.0f, 0.0f, distance, 0.0f));
    // No updateCamera here: the eye position is recomputed at the next update().
    viewChanged = true;
}

void World::rotX(float angle) {
    view.rotX(angle);
    viewChanged = true;
    updateCamera();
}

void World::rotY(float angle) {
    view.rotY(angle);
    viewChanged = true;
    updateCamera();
}

void World::rotZ(float angle) {
    view.rotZ(angle);
    viewChanged = true;
    updateCamera();
}

void World::moveToWorld(float x, float y, float z) {
    const Vector4D point(x, y, z, 0.0f);
    view.setPosition(0.0f, 0.0f, 0.0f);
    Vector4D moved = view * point;  // R·p: the translation column is zero, w of p is 0
    // Translation −R·p makes view·p zero, placing the world point at the eye without turning.
    view.setPosition(-moved.x, -moved.y, -moved.z);
    // Keeps the matrix affine after setPosition.
    view.m[15] = 1.0f;
    viewChanged = true;
    updateCamera();
}

void World::updateCamera() {
    // On failure the default direction stays and camera keeps its old value.
    viewDirection = Vector4D(0.0f, 0.0f, -1.0f, 0.0f);
    Matrix4D inverse;
    if (!view.invert(inverse)) {
        std::cout << "[Error] Move camera direction in World view not invertible" << std::endl;
        return;
    }
    viewDirection = inverse * Vector4D(0.0f, 0.0f, -1.0f, 0.0f);
    camera = inverse * Vector4D(0.0f, 0.0f, 0.0f, 1.0f);
    if (skyDome != nullptr) {
        // The dome stays centred on the eye.
        skyDome->getMatrixObjectChange()->setPosition(camera);
        skyDome->changeMatrixObject();
    }
}

void World::updateObjectView() {
    // Every element gets the view on each update, flagged or not.
    for (auto& [name, object] : elements) object->changeView(view);
}

// ---------------------------------------------------------------------------------------------
// Frame

void World::setup() {
    // Shaders are given its address, so the normalized vector is what they read.
    mainLight.normalize3D();
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    if (manager == nullptr) return;
    auto* laser = dynamic_cast<ShaderProgramBase*>(manager->getProgram("Laser"));
    if (laser != nullptr) {
        // The selection shows only when a Laser program exists.
        selectionHidden = false;
        selection.setShaderProgram(laser);
        beam.setShaderProgram(laser);
    }
    ShaderProgram* last = nullptr;
    for (auto& [name, program] : manager->getPrograms()) {
        auto* base = dynamic_cast<ShaderProgramBase*>(program);
        if (base == nullptr) continue;
        base->use();
        sendAll(base);
        last = program;
    }
    // The loop switched programs behind the manager's back: tell it which one GL has now.
    manager->forgetCurrentProgram();
    manager->useProgram(last);
}

void World::updateViewParameters() {
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    if (manager == nullptr) return;
    ShaderProgram* last = nullptr;
    for (auto& [name, program] : manager->getPrograms()) {
        auto* base = dynamic_cast<ShaderProgramBase*>(program);
        if (base == nullptr) continue;
        if (verbose)
            std::cout << "Address of shader being updated: " << static_cast<const void*>(base)
                      << " / name of shader being updated: " << name << std::endl;
        base->use();
        // Each flag resends only its own group of values.
        if (viewChanged) {
            // Sends this world's view even to a program that was created after setup().
            base->setMatrixView(&view);
            base->setCamera(&camera);
        }
        if (parametersChanged) {
            base->setFogColor(&fogColor);
            base->setFogStart(fogStart);
            base->setFogEnd(fogEnd);
            base->setLight(&mainLight);
            base->setPhong(&phong);
            base->setMatrixProjection(&projection);
        }
        last = program;
    }
    manager->forgetCurrentProgram();
    manager->useProgram(last);
    // Cleared only after every program has received the values.
    parametersChanged = false;
}

void World::update() {
    if (viewChanged) {
        // The eye position is refreshed before shaders read camera.
        updateCamera();
        updateViewParameters();
    } else if (parametersChanged) {
        updateViewParameters();
    }
    updateObjectView();
}

}  // namespace velmur
