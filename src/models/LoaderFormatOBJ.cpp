/*
 * Parses an OBJ file line by line into shapes: "v", "vt" and "vn" lines fill numbered maps, each
 * face is fanned into triangles added to the current shape, and "o", "g" and "usemtl" lines may
 * open a new shape, the second of which turns the result into a compound. load runs loadMaterials,
 * readModel and finalise in that order; finalise moves the finished object into a queue that
 * feedObject drains. The build in progress lives in currentShape, currentShapeObject and
 * compoundObject; discardModel deletes it on failure. uvMode and placementMode, set by texture
 * maps, "vt" lines and "#" commands, decide which shape and triangle classes are made and how the
 * result is placed.
 */
#include "models/LoaderFormatOBJ.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>

#include "core/InputFile.h"
#include "geometry/MaterialBase.h"
#include "geometry/Shape.h"
#include "geometry/ShapeIndexed.h"
#include "geometry/Triangle.h"
#include "geometry/TriangleTextured.h"
#include "render/ShaderProgramBase.h"
#include "render/ShaderProgramManager.h"
#include "render/TextureBase.h"
#include "render/TextureManager.h"
#include "scene/Compound3D.h"
#include "scene/Shape3D.h"
#include "scene/ShapeIndexed3D.h"

namespace velmur {

const char* LoaderFormatOBJ::className = "LoaderFormatOBJ";

namespace {

// Fields of a line, split at spaces. Runs of spaces and a Windows line end ("\r") make no
// empty fields: a trailing space must not become a corner that points nowhere.
std::vector<std::string> splitFields(std::string line) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> fields;
    size_t start = 0;
    // start runs up to size() inclusive so the last field is taken; e.g. "f  1 2" gives "f", "1",
    // "2", the second space giving end == start and no field.
    while (start <= line.size()) {
        size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        if (end > start) fields.push_back(line.substr(start, end - start));
        start = end + 1;
    }
    return fields;
}

// An OBJ index; an absent part is -1. Out-of-range values are clamped rather than overflowing.
int readIndex(const std::string& text) {
    if (text.empty()) return -1;
    // strtol reads text without digits, e.g. "x", as 0, and negative (relative) indices pass
    // through unchanged, so lookUp finds no entry for them.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

ShaderProgramBase* findProgram(const std::string& name) {
    ShaderProgramManager* manager = ShaderProgramManager::getInstance();
    if (manager == nullptr) return nullptr;
    // A program registered under this name that is not a ShaderProgramBase is treated like a
    // missing one.
    return dynamic_cast<ShaderProgramBase*>(manager->getProgram(name));
}

}  // namespace

LoaderFormatOBJ::~LoaderFormatOBJ() { discardModel(); }

bool LoaderFormatOBJ::load(std::istream& descriptor) {
    if (verbose) std::cout << "[Information] Loading OBJ model" << std::endl;
    std::string word;
    descriptor >> word;
    // An empty word means the descriptor had nothing left to read; fullName is then only used in
    // the message.
    const std::string fullName = path + word;
    if (word.empty()) {
        std::cout << "[ERROR] file for model not found: " << fullName << std::endl;
        return false;
    }
    std::string materialName = word;
    // The MTL file shares the OBJ's base name, e.g. "chair.obj" loads path + "chair.mtl"; a name
    // with no dot is used whole.
    removeExtensionForFileName(materialName);
    // A missing MTL file only prints an error: the model still loads, without materials.
    loadMaterials(path + materialName + ".mtl");
    if (!readModel(fullName)) return false;
    finalise(true);
    return true;
}

bool LoaderFormatOBJ::readModel(const std::string& fileName) {
    if (verbose) std::cout << "[Information] Loading file: " << fileName << std::endl;
    InputFile file;
    std::string error;
    if (!file.open(fileName, maxModelBytes, "OBJ model", error)) {
        // refused() tells a file the opener declined, reported with its own message, from one that
        // could not be found.
        if (file.refused())
            std::cout << "[ERROR] " << error << std::endl;
        else
            std::cout << "[ERROR] file for model not found: " << fileName << std::endl;
        return false;
    }
    if (verbose) std::cout << "[Information] file open" << std::endl;
    std::string line;
    while (std::getline(file.stream(), line)) {
        // The first bad line stops the read and the partial object is deleted.
        if (!readLine(line)) {
            discardModel();
            return false;
        }
    }
    // Only the current (last) shape is tested, so a file ending with a "usemtl" line after its
    // faces, which opens an empty shape, is also refused.
    if (currentShape == nullptr || currentShape->triangles.empty()) {
        std::cout << "[ERROR] model is empty" << std::endl;
        discardModel();
        return false;
    }
    return true;
}

bool LoaderFormatOBJ::readLine(const std::string& line) {
    Fields fields = splitFields(line);
    // Blank lines and lines of spaces give no fields and are skipped.
    if (fields.empty()) return true;
    const std::string keyword = fields.front();
    fields.erase(fields.begin());
    if (keyword == "o") {
        // "o" always asks for a new shape, while "g" only starts one when none exists, so groups
        // after the first share the current shape.
        newShape();
    } else if (keyword == "g") {
        if (currentShape == nullptr) newShape();
    } else if (keyword == "usemtl") {
        switchMaterial(fields.empty() ? std::string() : fields.front());
    } else if (keyword == "v") {
        return storeEntry(points, pointCount, fields, 3, "[ERROR] point ill-formed");
    } else if (keyword == "vt") {
        // From here on faces build textured triangles, and shapes created later are plain Shapes
        // instead of indexed ones.
        uvMode = true;
        return storeEntry(textureCoordinates, textureCount, fields, 2, "[ERROR] UV ill-formed");
    } else if (keyword == "vn") {
        return storeEntry(normals, normalCount, fields, 3, "[ERROR] normal ill-formed");
    } else if (keyword == "f") {
        if (!readFace(fields)) {
            std::cout << "[ERROR] face ill-formed" << std::endl;
            return false;
        }
    } else if (keyword == "#") {
        // Only a first field of exactly "#" carries engine commands; ordinary comments such as
        // "#text" fall through, as do unknown keywords like "s" or "mtllib".
        sharpCommand(fields);
    }
    return true;
}

bool LoaderFormatOBJ::storeEntry(std::map<int, Vector4D>& entries, int& counter,
                                 const Fields& fields, size_t needed, const char* error) {
    float values[3] = {0.0f, 0.0f, 0.0f};
    // At least needed numbers are required and at most three are read: a "v" with a fourth value
    // keeps x, y and z, and a two-number "vt" keeps 0 as its third.
    bool readable = fields.size() >= needed;
    for (size_t i = 0; readable && i < 3 && i < fields.size(); ++i) {
        // atof reads unparsable text as 0, so "v a b c" stores the origin; only non-finite values
        // are refused.
        values[i] = static_cast<float>(std::atof(fields[i].c_str()));
        // "nan" and "inf" read as numbers, but no mesh can be built on them.
        readable = std::isfinite(values[i]);
    }
    if (!readable) {
        std::cout << error << std::endl;
        return false;
    }
    // Entries are numbered from 1 in file order, matching OBJ's 1-based indices: the third "v"
    // line becomes point 3.
    const int index = ++counter;
    entries[index] = Vector4D(values[0], values[1], values[2], 1.0f);
    if (verbose)
        std::cout << "[" << index << "] x: " << values[0] << " y: " << values[1]
                  << " z: " << values[2] << std::endl;
    return true;
}

bool LoaderFormatOBJ::readCorner(const std::string& text, int k) {
    // Accepted forms are "v" with no slash, or "v/vt/vn" where vt may be empty; e.g. "4//7" splits
    // into "4", "" and "7", read as 4, -1 and 7.
    const size_t first = text.find('/');
    std::string parts[3] = {text, "", ""};
    if (first != std::string::npos) {
        const size_t second = text.find('/', first + 1);
        // "v/vt" (one slash) and anything with more than two are not forms of a corner.
        if (second == std::string::npos || text.find('/', second + 1) != std::string::npos) {
            std::cout << "[ERROR] face index definition not consistent with OBJ specification on "
                         "v/vt/vn or v//vn"
                      << std::endl;
            return false;
        }
        parts[0] = text.substr(0, first);
        parts[1] = text.substr(first + 1, second - first - 1);
        parts[2] = text.substr(second + 1);
    }
    // Corner k's three indices go under keys 3k to 3k+2; the table is a map cleared per face, so
    // any number of corners fits.
    for (int i = 0; i < 3; ++i) cornerTable[3 * k + i] = readIndex(parts[i]);
    if (verbose)
        std::cout << "v: " << cornerTable[3 * k] << " vt: " << cornerTable[3 * k + 1]
                  << " vn: " << cornerTable[3 * k + 2] << std::endl;
    return true;
}

const Vector4D& LoaderFormatOBJ::lookUp(std::map<int, Vector4D>& entries, int index) {
    // An index with no entry (absent, relative or beyond the file's) reads the default vector.
    return entries[index];
}

bool LoaderFormatOBJ::readFace(const Fields& fields) {
    cornerTable.clear();
    const int count = static_cast<int>(fields.size());
    for (int k = 0; k < count; ++k)
        if (!readCorner(fields[k], k)) return false;
    // A face of fewer than three corners has its indices checked but adds nothing, and is not an
    // error.
    if (count < 3) return true;
    if (currentShape == nullptr) {
        if (verbose) std::cout << "[information] shape created in face building" << std::endl;
        // Faces before any "o", "g" or "usemtl" line start the first shape here.
        newShape();
    }
    auto point = [&](int k) -> const Vector4D& { return lookUp(points, cornerTable[3 * k]); };
    auto uv = [&](int k) -> const Vector4D& {
        return lookUp(textureCoordinates, cornerTable[3 * k + 1]);
    };
    auto normal = [&](int k) -> const Vector4D& { return lookUp(normals, cornerTable[3 * k + 2]); };
    // A face of n corners is fanned from corner 0 into n − 2 triangles; e.g. a quad 0,1,2,3 gives
    // (0,1,2) and (0,2,3).
    for (int k = 1; k + 1 < count; ++k) {
        const int c[3] = {0, k, k + 1};
        Triangle* triangle;
        if (uvMode) {
            auto* textured =
                new TriangleTextured(point(c[0]), point(c[1]), point(c[2]), nullptr, &normal(c[0]),
                                     &normal(c[1]), &normal(c[2]), &uv(c[0]), &uv(c[1]), &uv(c[2]));
            // Inconsistent normals only warn; the triangle is still added.
            if (!textured->checkNormals())
                std::cout << "[Warning] triangle not consistent for culling!" << std::endl;
            triangle = textured;
        } else {
            // Corners with no normal index get the default vector through lookUp.
            triangle = new Triangle(point(c[0]), point(c[1]), point(c[2]), nullptr, &normal(c[0]),
                                    &normal(c[1]), &normal(c[2]));
        }
        currentShape->addTriangle(triangle);
    }
    return true;
}

void LoaderFormatOBJ::sharpCommand(const Fields& fields) {
    if (fields.empty()) return;
    const std::string& command = fields.front();
    if (verbose) std::cout << "sharp Command: " << command << std::endl;
    if (command == "shapecenter") {
        // placementAsInFile makes finalise skip setToMinPointY, keeping the file's coordinates.
        placementMode = placementAsInFile;
        if (verbose) std::cout << "[Information] shapecenter mode applied" << std::endl;
    } else if (command == "mapuv") {
        uvMode = true;
        if (verbose) std::cout << "[Information] mapuv mode applied" << std::endl;
    } else if (command == "doublesided") {
        // "doublesided" applies only to the shape object existing at that line; before any shape
        // it is ignored.
        if (currentShapeObject == nullptr) return;
        currentShapeObject->setSimpleSide(false);
        if (verbose)
            std::cout << "[Information] double sided mode applied for component" << command
                      << std::endl;
    }
}

void LoaderFormatOBJ::newShape() {
    // While the current shape has no triangles no new one is opened, so repeated "o" or "usemtl"
    // lines reuse it instead of leaving empty components.
    if (currentShapeObject != nullptr && currentShape->triangles.empty()) {
        std::cout << "[Warning] At load OBJ Format, attempt to create new shape when previous "
                     "shape is kept empty !"
                  << std::endl;
        return;
    }
    // When the second shape is opened, the first moves into a new compound; a file with a single
    // shape stays a plain shape object and leaves compound false.
    if (currentShapeObject != nullptr && compoundObject == nullptr) {
        compound = true;
        compoundObject = new Compound3D();
        compoundObject->addJoinedComponent(currentShapeObject);
    }
    if (uvMode) {
        currentShape = new Shape();
        currentShapeObject = new Shape3D(currentShape);
        if (verbose) std::cout << "[information] Shape created for UV object" << std::endl;
    } else {
        auto* indexed = new ShapeIndexed();
        currentShape = indexed;
        currentShapeObject = new ShapeIndexed3D(indexed);
        if (verbose)
            std::cout << "[information] ShapeIndexed created for not UV object" << std::endl;
    }
    if (compoundObject != nullptr) compoundObject->addJoinedComponent(currentShapeObject);
    // Every new shape starts with the "Wood" program when one is registered; a material's program
    // set by switchMaterial replaces it.
    if (ShaderProgramBase* wood = findProgram("Wood")) currentShapeObject->setShaderProgram(wood);
}

void LoaderFormatOBJ::switchMaterial(const std::string& name) {
    if (verbose) {
        std::cout << "[information] Change Material" << std::endl;
        std::cout << "[Information] MaterialName: [" << name << "]" << std::endl;
    }
    auto found = materials.find(name);
    if (found == materials.end() && verbose)
        std::cout << "[Warning] material not found: " << name << std::endl;
    // A material change opens a new shape unless the current one is still empty, even when the
    // material is unknown, so each material run gets its own shape.
    if (currentShape == nullptr || !currentShape->triangles.empty()) newShape();
    if (found == materials.end()) return;
    MaterialBase* material = found->second;
    // The material's program and texture are set only when present, so a missing one leaves the
    // shape's current setting in place.
    if (ShaderProgramBase* program = material->getShaderProgram()) {
        currentShapeObject->setShaderProgram(program);
        if (verbose)
            std::cout << "ShaderProgram: [" << static_cast<const void*>(program) << "]"
                      << std::endl;
    }
    if (material->getTexture() != nullptr) currentShapeObject->setTexture(material->getTexture());
}

void LoaderFormatOBJ::finalise(bool upload) {
    // A compound, when one was made, is the result, and the current shape is already among its
    // components.
    IObject3D* result = compoundObject;
    if (result == nullptr) result = currentShapeObject;
    if (result == nullptr) return;
    // setToMinPointY runs for the default placement only; "# shapecenter" skips it.
    if (placementMode == placementLowestAtZero) result->setToMinPointY();
    if (upload) result->make();
    result->updateLimits();
    result->changeMatrixObject();
    // Objects queue in finish order and feedObject hands them out from the front.
    objects.push_back(result);
    // The object is finished: it no longer belongs to the build in progress.
    compoundObject = nullptr;
    currentShapeObject = nullptr;
    currentShape = nullptr;
}

void LoaderFormatOBJ::discardModel() {
    if (compoundObject != nullptr)
        delete compoundObject;  // deletes its components, the current one among them
    else
        delete currentShapeObject;
    // compound is reset here but not in finalise, so feedObject reports the flag still set from
    // the last build.
    compoundObject = nullptr;
    currentShapeObject = nullptr;
    currentShape = nullptr;
    compound = false;
}

IObject3D* LoaderFormatOBJ::feedObject(bool& compoundResult) {
    // With an empty queue compoundResult is left untouched.
    if (objects.empty()) return nullptr;
    IObject3D* object = objects.front();
    objects.pop_front();
    compoundResult = compound;
    return object;
}

void LoaderFormatOBJ::releaseObjects() {
    // Only queued objects are deleted; objects already handed out belong to their callers.
    for (IObject3D* object : objects) delete object;
    objects.clear();
}

void LoaderFormatOBJ::clean() {
    releaseObjects();
    cleanMaterials();
}

void LoaderFormatOBJ::cleanMaterials() {
    for (auto& entry : materials) delete entry.second;
    materials.clear();
    // currentMaterial pointed into the map just emptied.
    currentMaterial = nullptr;
}

bool LoaderFormatOBJ::removeExtensionForFileName(std::string& name) {
    // rfind cuts at the last dot only, e.g. "a.b.obj" becomes "a.b".
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos) return false;
    name.erase(dot);
    return true;
}

}  // namespace velmur
