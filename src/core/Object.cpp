#include "core/Object.h"

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <mutex>
#include <utility>
#include <vector>

namespace velmur {

const char* Object::className = "Object";
std::atomic<int> Object::stackID{0};

namespace {

// The living instances by identity, in one open-addressed table (linear probing, slots spread
// by a multiplicative hash). Registering or unregistering touches one or two cache lines and
// allocates nothing, however many instances live: a pick that makes a few scratch faces costs the
// same beside a building of a million blocks as beside an empty one.
class Registry {
public:
    void add(int id, Object* object) {
        std::lock_guard<std::mutex> lock(mutex);
        if (4 * (count + 1) > 3 * slots.size()) resize(std::max(minimumSize, 2 * slots.size()));
        size_t at = home(id);
        for (; slots[at] != nullptr; at = (at + 1) & mask) {
            // An entry already there for that identity stays.
            if (slots[at]->ID == id) return;
        }
        slots[at] = object;
        ++count;
    }
    void remove(int id) { removeIfOwned(id, nullptr); }
    // Removes the entry of id only when it is object's (any entry when object is null).
    void removeIfOwned(int id, const Object* object) {
        std::lock_guard<std::mutex> lock(mutex);
        if (slots.empty()) return;
        size_t at = home(id);
        for (; slots[at] != nullptr; at = (at + 1) & mask) {
            if (slots[at]->ID != id) continue;
            if (object == nullptr || slots[at] == object) erase(at);
            break;
        }
        if (slots.size() > minimumSize && 8 * count < slots.size()) resize(slots.size() / 2);
    }
    size_t size() {
        std::lock_guard<std::mutex> lock(mutex);
        return count;
    }
    // Every entry, by identity.
    std::vector<std::pair<int, Object*>> sorted() {
        std::vector<std::pair<int, Object*>> all;
        {
            std::lock_guard<std::mutex> lock(mutex);
            all.reserve(count);
            for (Object* object : slots)
                if (object != nullptr) all.emplace_back(object->ID, object);
        }
        std::sort(all.begin(), all.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return all;
    }

private:
    static constexpr size_t minimumSize = 1024;
    static constexpr unsigned runBits = 4;
    static constexpr std::uint64_t runLength = 1u << runBits;

    // Identities are handed out in sequence and objects are mostly made in runs (a mesh's faces
    // and their corners): a run of 16 identities takes 16 neighbouring slots, so that making or
    // destroying a run walks four cache lines rather than missing the cache on every object. The
    // runs are spread by a multiplicative hash, so survivors at a regular stride do not pile up.
    size_t home(int id) const {
        const std::uint64_t key = static_cast<std::uint32_t>(id);
        const std::uint64_t run = ((key >> runBits) * 0x9E3779B97F4A7C15ull) >> (shift + runBits);
        return static_cast<size_t>((run << runBits) | (key & (runLength - 1)));
    }
    // Empties slot at, moving back the entries after it that probing would no longer reach.
    void erase(size_t at) {
        size_t next = at;
        for (;;) {
            next = (next + 1) & mask;
            if (slots[next] == nullptr) break;
            const size_t wanted = home(slots[next]->ID);
            // An entry stays when its home lies cyclically in (at, next].
            const bool stays =
                at <= next ? (at < wanted && wanted <= next) : (at < wanted || wanted <= next);
            if (stays) continue;
            slots[at] = slots[next];
            at = next;
        }
        slots[at] = nullptr;
        --count;
    }
    void resize(size_t size) {
        std::vector<Object*> old;
        old.swap(slots);
        slots.assign(size, nullptr);
        mask = size - 1;
        shift = 64;
        for (size_t s = size; s > 1; s /= 2) --shift;
        for (Object* object : old) {
            if (object == nullptr) continue;
            size_t at = home(object->ID);
            while (slots[at] != nullptr) at = (at + 1) & mask;
            slots[at] = object;
        }
    }

    std::mutex mutex;
    // A power of two of them, or none; null: free. An entry's identity is read from its object,
    // which stays alive while registered: a slot takes 8 bytes for each of the millions of
    // voxels and faces of a large building.
    std::vector<Object*> slots;
    size_t mask = 0;
    unsigned int shift = 64;
    size_t count = 0;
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
