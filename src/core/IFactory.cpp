#include "core/IFactory.h"

#include "core/FactoryManager.h"

namespace velmur {

const char* IFactory::className = "IFactory";

IFactory::IFactory(const char* name, CreateFunction create, CreateCopyFunction createCopy)
    : createFunction(create), createCopyFunction(createCopy) {
    FactoryManager::getInstance()->syndicateFactory(name, this);
}

IFactory::~IFactory() {
    // The manager must never hand out a factory that no longer exists.
    if (FactoryManager::singleton) FactoryManager::singleton->unregisterFactory(this);
}

ISerializable* IFactory::create() { return createFunction ? createFunction() : nullptr; }

ISerializable* IFactory::createCopy(const ISerializable& source) {
    return createCopyFunction ? createCopyFunction(source) : nullptr;
}

}  // namespace velmur
