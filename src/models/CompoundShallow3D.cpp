/*
 * Builds a compound that draws another compound's parts without copying them: each source joint's
 * component is wrapped in a clone (Clone3D for a shape, CompoundClone3D for a nested compound,
 * which repeats this walk one level down), under a new joint carrying a copy of the source joint's
 * matrix.
 */
#include "models/CompoundShallow3D.h"

#include <cstring>
#include <iostream>

#include "models/Clone3D.h"
#include "models/CompoundClone3D.h"
#include "scene/Shape3D.h"

namespace velmur {

CompoundShallow3D::CompoundShallow3D(Compound3D& source) {
    for (auto& [name, sourceJoint] : source.components) {
        IObject3D* component = sourceJoint->component;
        // A null component gets an empty kind, so it takes the warning branch and is skipped
        // rather than dereferenced.
        const char* kind = component != nullptr ? component->getInstanceClassName() : "";
        IObject3D* copy = nullptr;
        if (std::strcmp(kind, "Shape3D") == 0 || std::strcmp(kind, "ShapeIndexed3D") == 0) {
            auto* clone = new Clone3D();
            clone->setMother(static_cast<Shape3D*>(component));
            copy = clone;
        } else if (std::strcmp(kind, "Compound3D") == 0) {
            copy = new CompoundClone3D(*static_cast<Compound3D*>(component));
        } else {
            std::cout << "fidelity loss on cloning for compound in element of name: " << name
                      << std::endl;
            continue;
        }
        auto* joint = new Joint3D(copy);
        // The source joint's matrix is copied into a matrix the new joint owns, so the clone keeps
        // its relative placement.
        joint->setMatriceObjectOwned(new Matrix4D(sourceJoint->getMatrixObject()));
        auto previous = components.find(name);
        // A joint already held under this name is deleted before its slot is overwritten.
        if (previous != components.end()) delete previous->second;
        components[name] = joint;
        forgetComponentIndex();
        joint->update(getMatrixObject());
    }
}

}  // namespace velmur
