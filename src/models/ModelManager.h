#pragma once

#include <istream>
#include <map>
#include <string>

#include "core/Object.h"

namespace velmur {

class IHandler3D;
class IModel3D;
class IObject3D;

// The registry of models by name, read from the descriptor "models.txt", with a current model
// the user steps through. Owns the models.
class ModelManager : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static ModelManager* getInstance();
    // Deletes the single instance and its models.
    static void endService();

    ModelManager();
    ModelManager(const ModelManager&) = delete;
    ModelManager& operator=(const ModelManager&) = delete;
    ~ModelManager() override;

    void dump() const override;

    // Reads path + fileName; true when it opened and every entry loaded.
    [[nodiscard]] bool loadModels(const std::string& fileName);
    // Reads the type word and the rest of one entry.
    [[nodiscard]] bool loadModel(const std::string& name, std::istream& is);
    [[nodiscard]] bool saveModels(const std::string&) { return false; }
    // Replaces the pointer stored under name (the old model is not deleted).
    void addModel(const std::string& name, IModel3D* model);
    IModel3D* getModel(const std::string& name) const;
    IObject3D* createClone(const std::string& name);
    IHandler3D* createClones(const std::string& name);
    IObject3D* getObject3D(const std::string& name, int lod) const;
    IObject3D* createCurrentClone();
    void modelNext();
    void modelPrevious();
    void releaseModels();
    void cleanUp();

    static ModelManager* manager;

    std::map<std::string, IModel3D*> models;  // owned
    std::map<std::string, IModel3D*>::iterator current;
    std::string path;
};

}  // namespace velmur
