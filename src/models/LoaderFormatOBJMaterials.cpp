// The MTL side of the OBJ loader: materials, their textures and the engine's program mapping.
#include <iostream>

#include "core/InputFile.h"
#include "geometry/MaterialBase.h"
#include "models/LoaderFormatOBJ.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "render/TextureBase.h"
#include "render/TextureManager.h"

namespace velmur {

namespace {

// Spaces separate tokens as in the model reader: runs of spaces and a trailing "\r" make no empty
// tokens.
std::vector<std::string> splitTokens(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> tokens;
    size_t start = 0;
    while (start <= line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (end > start) tokens.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return tokens;
}

// Null both when no program manager exists and when the registered program is not a
// ShaderProgramBase.
ShaderProgramBase* findProgram(const std::string& name) {
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    if (manager == nullptr) return nullptr;
    return dynamic_cast<ShaderProgramBase*>(manager->getProgram(name));
}

}  // namespace

void LoaderFormatOBJ::loadMaterials(const std::string& fileName) {
    if (verbose)
        std::cout << "[Information] Loading Material descriptor file: " << fileName << std::endl;
    InputFile file;
    std::string error;
    // A missing or refused material file only returns; the model is then read without materials.
    if (!file.open(fileName, maxMaterialBytes, "material library", error)) {
        if (file.refused())
            std::cout << "[ERROR] " << error << std::endl;
        else
            std::cout << "[ERROR] file for model not found: " << fileName << std::endl;
        return;
    }
    if (verbose) std::cout << "[Information] material file open" << std::endl;
    std::string line;
    while (std::getline(file.stream(), line)) {
        const Fields tokens = splitTokens(line);
        if (tokens.empty()) continue;
        if (verbose) {
            for (const std::string& token : tokens) std::cout << "[" << token << "]";
            std::cout << std::endl;
        }
        // Only these three keywords are acted on; lines such as "Kd" or "Ns" are skipped.
        if (tokens[0] == "newmtl")
            newMaterial(tokens);
        else if (tokens[0] == "map_Kd")
            mapTexture(tokens);
        else if (tokens[0] == "#mapmaterial")
            mapMaterial(tokens);
    }
    if (verbose) std::cout << "[Information] material file is closed" << std::endl;
}

void LoaderFormatOBJ::newMaterial(const Fields& tokens) {
    if (verbose) std::cout << "[Information] newmtl request" << std::endl;
    if (tokens.size() < 2) {
        std::cout << "[Warning] Material creation failed!" << std::endl;
        return;
    }
    const std::string& name = tokens[1];
    if (verbose) std::cout << "TokenMaterial: [" << name << "]" << std::endl;
    auto found = materials.find(name);
    // A repeated newmtl keeps the first material and reselects it, so later "map_Kd" lines change
    // that first definition.
    if (found != materials.end()) {
        std::cout << "[Warning] Material [" << name
                  << "] already exists cannot be recreated ! It is now the current applicable "
                     "material"
                  << std::endl;
        currentMaterial = found->second;
        return;
    }
    // The map owns the material; cleanMaterials deletes it.
    currentMaterial = new MaterialBase(name);
    materials[name] = currentMaterial;
}

void LoaderFormatOBJ::mapTexture(const Fields& tokens) {
    if (verbose) std::cout << "[Information] maKd request" << std::endl;
    bool mapped = false;
    if (currentMaterial == nullptr) {
        std::cout << "[Warning] mapping is not applicable to no material!" << std::endl;
    } else if (tokens.size() < 2) {
        std::cout << "[Warning] mapping is not applicable with no image name!" << std::endl;
    } else {
        // The material gets the "MapTextured" program even when the texture itself turns out to be
        // missing.
        if (ShaderProgramBase* program = findProgram("MapTextured"))
            currentMaterial->setShaderProgram(program);
        else
            std::cout << "[Warning] basic applicable mapping shader is missing!" << std::endl;
        std::string name = tokens[1];
        // Textures are looked up by image name without extension, e.g. "wood.png" as "wood".
        removeExtensionForFileName(name);
        TextureManager* textures = TextureManager::getInstance();
        if (verbose) {
            std::cout << "TokenImage: [" << name << "]" << std::endl;
            std::cout << "[Information] Texture manager path: " << textures->getPath() << std::endl;
        }
        if (TextureBase* texture = textures->getTexture(name)) {
            currentMaterial->setTexture(texture);
            // Materials load before the OBJ is read, so a found texture makes every shape of the
            // model a textured one.
            uvMode = true;
            mapped = true;
        } else {
            std::cout << "[Warning] in loading material, Texture is missing!" << std::endl;
        }
    }
    if (!mapped) std::cout << "[Warning] Material UV mapping failed!" << std::endl;
}

void LoaderFormatOBJ::mapMaterial(const Fields& tokens) {
    if (verbose) std::cout << "[Information] mapmaterial request" << std::endl;
    ShaderProgramBase* program = nullptr;
    if (tokens.size() >= 3) {
        if (verbose) {
            std::cout << "TokenMaterial: [" << tokens[1] << "]" << std::endl;
            std::cout << "TokenShader: [" << tokens[2] << "]" << std::endl;
        }
        program = findProgram(tokens[2]);
        if (program == nullptr) std::cout << "[ERROR] ShaderProgram does not exist !" << std::endl;
    }
    if (program == nullptr) {
        std::cout << "[Warning] Material mapping failed!" << std::endl;
        return;
    }
    if (verbose) std::cout << "ShaderProgram: " << static_cast<const void*>(program) << std::endl;
    // operator[] makes a null slot for an unknown name, filled just below, so "#mapmaterial" can
    // declare a material without any newmtl; it does not become currentMaterial.
    MaterialBase*& material = materials[tokens[1]];
    if (material == nullptr) {
        if (verbose)
            std::cout << "[Information] Material [" << tokens[1]
                      << "] does not exists to be mapped, it shall be added" << std::endl;
        material = new MaterialBase(tokens[1]);
    }
    // Whichever of "#mapmaterial" and "map_Kd" comes later for a material decides its program.
    material->setShaderProgram(program);
}

}  // namespace velmur
