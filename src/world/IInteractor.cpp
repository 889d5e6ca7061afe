/*
 * Keeps the interactor's map from scene objects to model objects; adding again replaces the
 * earlier mapping.
 */
#include "world/IInteractor.h"

namespace velmur {

const char* IInteractor::className = "IInteractor";

void IInteractor::addElement(IObject3D* object, Object* element) {
    if (!object || !element) return;
    elements[object] = element;
}

bool IInteractor::removeElement(IObject3D* object) {
    elements.erase(object);
    // True even when the object was never mapped.
    return true;
}

Object* IInteractor::getElement(IObject3D* object) const {
    auto found = elements.find(object);
    return found == elements.end() ? nullptr : found->second;
}

}  // namespace velmur
