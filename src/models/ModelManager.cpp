/*
 * Keeps one process-wide registry of named 3D models, filled from a descriptor file, and deletes
 * the models it holds when released. loadModels reads a count and then, for each entry, a name
 * that it hands with the same stream to loadModel. loadModel builds a ModelShape, lets it read its
 * own description from that stream, and registers it through addModel. The current iterator is a
 * browsing position over the map in name order: addModel resets it to the first model,
 * releaseModels sets it to the end, and modelNext and modelPrevious step it. Lookups and clone
 * requests return null for an unknown name.
 */
#include "models/ModelManager.h"

#include <iostream>

#include "core/InputFile.h"
#include "models/ModelShape.h"
#include "parser/TextFile.h"

namespace velmur {

const char* ModelManager::className = "ModelManager";
ModelManager* ModelManager::manager = nullptr;

ModelManager* ModelManager::getInstance() {
    // The instance is created on the first call; after endService the next call builds a fresh,
    // empty one.
    if (manager == nullptr) manager = new ModelManager();
    return manager;
}

void ModelManager::endService() {
    delete manager;
    manager = nullptr;
}

ModelManager::ModelManager() : current(models.end()) {}

ModelManager::~ModelManager() { releaseModels(); }

void ModelManager::dump() const {
    Object::dump();
    for (const auto& [name, model] : models) {
        std::cout << name << std::endl;
        model->dump();
    }
}

bool ModelManager::loadModels(const std::string& fileName) {
    std::cout << "[Information] Attempting to open model descriptor: " << fileName << std::endl;
    InputFile descriptor;
    std::string error;
    // The path is prefixed as is, with no separator added, so "data" and "models.txt" open
    // "datamodels.txt".
    if (!descriptor.open(path + fileName, maxTextFileBytes, "model descriptor", error)) {
        if (descriptor.refused())
            std::cout << "[ERROR] " << error << std::endl;
        else
            std::cout << "[ERROR] model descriptor not found" << std::endl;
        return false;
    }
    std::istream& file = descriptor.stream();
    int count = 0;
    if (!(file >> count)) {
        std::cout << "[ERROR] model descriptor without a model count" << std::endl;
        return false;
    }
    std::cout << "[Information] found models list: " << count << " item(s)" << std::endl;
    bool result = true;
    // A zero or negative count runs no iteration and returns true. A model that fails to load does
    // not stop the loop, but a missing name does, because the stream then holds nothing more to
    // read.
    for (int entry = 0; entry < count; ++entry) {
        std::string name;
        if (!(file >> name)) {
            std::cout << "[ERROR] model descriptor ends before its " << count << " item(s)"
                      << std::endl;
            return false;
        }
        std::cout << "[Information] found model name: " << name << std::endl;
        if (!loadModel(name, file)) {
            std::cout << "[ERROR] loading model: " << name << std::endl;
            result = false;
        }
    }
    return result;
}

bool ModelManager::loadModel(const std::string& name, std::istream& is) {
    std::string type;
    is >> type;
    // The type word is consumed even when it is rejected, and the rest of that entry stays in the
    // stream for the next name read.
    if (type != "ModelShape") return false;
    if (verbose) std::cout << "[Information] model of type Shape found" << std::endl;
    auto* model = new ModelShape(this);
    model->verbose = verbose;
    // A model whose description fails is still registered with what it got.
    (void)model->load(is);
    auto previous = models.find(name);
    // A name that appears twice replaces the earlier model, which is deleted here because addModel
    // only overwrites the pointer.
    if (previous != models.end() && previous->second != model) delete previous->second;
    addModel(name, model);
    if (verbose) std::cout << "[Information] model managed" << std::endl;
    return true;
}

void ModelManager::addModel(const std::string& name, IModel3D* model) {
    models[name] = model;
    if (model != nullptr) model->name = name;
    // Any insertion moves browsing back to the first model in name order.
    current = models.begin();
}

IModel3D* ModelManager::getModel(const std::string& name) const {
    auto found = models.find(name);
    return found != models.end() ? found->second : nullptr;
}

IObject3D* ModelManager::createClone(const std::string& name) {
    IModel3D* model = getModel(name);
    return model != nullptr ? model->createClone() : nullptr;
}

IHandler3D* ModelManager::createClones(const std::string& name) {
    IModel3D* model = getModel(name);
    return model != nullptr ? model->createClones() : nullptr;
}

IObject3D* ModelManager::getObject3D(const std::string& name, int lod) const {
    IModel3D* model = getModel(name);
    return model != nullptr ? model->getObject(lod) : nullptr;
}

IObject3D* ModelManager::createCurrentClone() {
    // A current at the end position means no model is selected.
    if (models.empty() || current == models.end()) return nullptr;
    return current->second->createClone();
}

void ModelManager::modelNext() {
    if (models.empty()) return;
    // From the last model, next steps onto the end position, and a second call wraps to the first:
    // with models a and b, b goes to end and then to a.
    if (current == models.end())
        current = models.begin();
    else
        ++current;
}

void ModelManager::modelPrevious() {
    if (models.empty()) return;
    // From the first model, or from the end position, previous goes to the last model.
    if (current == models.begin())
        current = std::prev(models.end());
    else
        --current;
}

void ModelManager::releaseModels() {
    std::cout << "delete models of ModelManager" << std::endl;
    for (auto& [name, model] : models) {
        if (verbose) std::cout << name << std::endl;
        delete model;
    }
    models.clear();
    current = models.end();
}

void ModelManager::cleanUp() {
    releaseModels();
    current = models.end();
}

}  // namespace velmur
