/*
 * Reads a shape model's description from the descriptor stream. A leading number picks the reader,
 * and only the OBJ reader builds geometry. It uses LoaderFormatOBJ with the manager's path, stores
 * the object in slot 0, then runs generateLOD. createClone builds a compound or plain clone
 * according to the compound flag and binds it to this model.
 */
#include "models/ModelShape.h"

#include <iostream>

#include "models/Clone3D.h"
#include "models/CompoundClone3D.h"
#include "models/LoaderFormatOBJ.h"
#include "models/ModelManager.h"

namespace velmur {

const char* ModelShape::className = "ModelShape";

bool ModelShape::load(std::istream& is) {
    int type = -1;
    is >> type;
    if (verbose) std::cout << "[Information] Type of model file description" << type << std::endl;
    switch (type) {
        case descriptionRaw:
            return loadRAW(is);
        case descriptionOBJ:
            return loadOBJ(is);
        case descriptionXML:
            return loadXML(is);
        default:
            // An unknown type number counts as success with nothing loaded. So does a missing one,
            // since type then keeps -1.
            return true;
    }
}

bool ModelShape::save(std::ostream&) const { return true; }

bool ModelShape::loadRAW(std::istream&) { return false; }

bool ModelShape::loadXML(std::istream&) { return false; }

bool ModelShape::loadOBJ(std::istream& is) {
    LoaderFormatOBJ loader;
    loader.verbose = verbose;
    // Without a manager the loader keeps its own path.
    if (manager != nullptr) loader.path = manager->path;
    if (!loader.load(is)) return false;
    IObject3D* object = loader.feedObject(compound);
    if (object == nullptr) return false;
    objects[0] = object;
    if (!generateLOD()) {
        std::cout << "[ERROR] LOD generation for model is addressed with error" << std::endl;
        return false;
    }
    return true;
}

IObject3D* ModelShape::createClone(short lod) {
    IClone3D* clone = compound ? static_cast<IClone3D*>(new CompoundClone3D())
                               : static_cast<IClone3D*>(new Clone3D());
    // The level is set on the clone before it is bound to the model.
    clone->modelIndex = lod;
    clone->setModel(this);
    return clone;
}

}  // namespace velmur
