/*
 * Maps class names to registered factories and creates objects, or copies of a given object,
 * through the factory found under that name; an unknown name yields null. The instance is created
 * on the first getInstance, and endService deletes it, so a later getInstance starts with an empty
 * map.
 */
#include "core/FactoryManager.h"

#include "core/IFactory.h"

namespace velmur {

FactoryManager* FactoryManager::singleton = nullptr;

FactoryManager* FactoryManager::getInstance() {
    if (!singleton) singleton = new FactoryManager();
    return singleton;
}

void FactoryManager::endService() {
    delete singleton;
    singleton = nullptr;
}

void FactoryManager::syndicateFactory(const char* className, IFactory* factory) {
    factories[className] = factory;
}

void FactoryManager::unregisterFactory(const IFactory* factory) {
    // Every name mapped to this factory is erased, because the same factory may have been
    // registered under several names.
    for (auto entry = factories.begin(); entry != factories.end();) {
        if (entry->second == factory)
            entry = factories.erase(entry);
        else
            ++entry;
    }
}

ISerializable* FactoryManager::createObject(const std::string& className) const {
    auto entry = factories.find(className);
    return entry == factories.end() ? nullptr : entry->second->create();
}

ISerializable* FactoryManager::createObject(const ISerializable& source) const {
    auto entry = factories.find(source.getInstanceClassName());
    return entry == factories.end() ? nullptr : entry->second->createCopy(source);
}

void FactoryManager::releaseFactories() { factories.clear(); }

}  // namespace velmur
