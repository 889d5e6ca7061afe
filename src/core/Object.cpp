#include "core/Object.h"

#include <algorithm>
#include <iostream>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace velmur {

const char* Object::className = "Object";
std::atomic<int> Object::stackID{0};

namespace {

// The living instances by identity, spread over shards with a lock each, so that threads
// creating and destroying objects rarely contend for the same lock.
class Registry {
public:
    static constexpr size_t shardCount = 16;

    void add(int id, Object* object) {
        Shard& shard = shardOf(id);
        std::lock_guard<std::mutex> lock(shard.mutex);
        shard.objects.emplace(id, object);
    }
    void remove(int id) {
        Shard& shard = shardOf(id);
        std::lock_guard<std::mutex> lock(shard.mutex);
        shard.objects.erase(id);
    }
    // Removes the entry of id only when it is object's.
    void removeIfOwned(int id, const Object* object) {
        Shard& shard = shardOf(id);
        std::lock_guard<std::mutex> lock(shard.mutex);
        auto entry = shard.objects.find(id);
        if (entry != shard.objects.end() && entry->second == object) shard.objects.erase(entry);
    }
    size_t size() {
        size_t count = 0;
        for (Shard& shard : shards) {
            std::lock_guard<std::mutex> lock(shard.mutex);
            count += shard.objects.size();
        }
        return count;
    }
    // Every entry, by identity.
    std::vector<std::pair<int, Object*>> sorted() {
        std::vector<std::pair<int, Object*>> all;
        for (Shard& shard : shards) {
            std::lock_guard<std::mutex> lock(shard.mutex);
            all.insert(all.end(), shard.objects.begin(), shard.objects.end());
        }
        std::sort(all.begin(), all.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return all;
    }

private:
    struct Shard {
        std::mutex mutex;
        std::unordered_map<int, Object*> objects;
    };
    Shard& shardOf(int id) { return shards[static_cast<unsigned int>(id) % shardCount]; }

    Shard shards[shardCount];
};

// Built on first use: static objects of other translation units register before main and
// unregister after it, whatever the order of their initialisation.
Registry& registry() {
    static Registry instances;
    return instances;
}

}  // namespace

Object::Object() : ID(stackID++) { addInstance(this); }

Object::Object(const Object& other) : ID(stackID++), verbose(other.verbose) { addInstance(this); }

Object& Object::operator=(const Object& other) {
    verbose = other.verbose;
    return *this;
}

Object::~Object() { removeInstance(this); }

void Object::dump() const {
    std::cout << "Object address: " << static_cast<const void*>(this) << std::endl;
    std::cout << "Object class: ";
    if (const char* name = getInstanceClassName())
        std::cout << name;
    else
        std::cout.setstate(std::ios::failbit);
    std::cout << std::endl;
}

int Object::identify() {
    registry().removeIfOwned(ID, this);
    ID = stackID++;
    registry().add(ID, this);
    return stackID.load();
}

void Object::addInstance(Object* object) { registry().add(object->ID, object); }

void Object::removeInstance(Object* object) { registry().remove(object->ID); }

void Object::dumpInstances() {
    for (const auto& [id, object] : registry().sorted()) {
        std::cout << "Object ID: " << id << " / instance of class: ";
        if (const char* name = object->getInstanceClassName())
            std::cout << name;
        else
            std::cout.setstate(std::ios::failbit);
        std::cout << std::endl;
    }
}

void Object::dumpSizeInstances() {
    std::cout << "Count of initialized Objects: " << registry().size() << std::endl;
}

}  // namespace velmur
