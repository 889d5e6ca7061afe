#pragma once

#include <map>
#include <string>

namespace velmur {

class IFactory;
class ISerializable;

// Creates objects, or copies of objects, from their class name. The factories register during
// static initialisation, so the manager depends on no other static object.
class FactoryManager {
public:
    virtual ~FactoryManager() = default;

    static FactoryManager* getInstance();
    static void endService();

    // A later registration under the same name replaces the earlier one.
    void syndicateFactory(const char* className, IFactory* factory);
    void unregisterFactory(const IFactory* factory);
    ISerializable* createObject(const std::string& className) const;
    ISerializable* createObject(const ISerializable& source) const;
    void releaseFactories();

    // Constant-initialised to null, so it is valid before any constructor runs.
    static FactoryManager* singleton;

private:
    FactoryManager() = default;
    std::map<std::string, IFactory*> factories;  // not owned
};

}  // namespace velmur
