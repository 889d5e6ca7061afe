#pragma once

#include <atomic>

namespace velmur {

// Root of the engine's classes: a numeric identity, a verbosity flag, a run-time class name and
// membership in a process-wide registry of living instances (dumped at exit to find leaks).
// Registering and unregistering cost the same however many objects live.
class Object {
public:
    static const char* className;

    Object();
    // A copy is a new instance: it gets its own identity and its own registry entry.
    Object(const Object& other);
    // Assignment keeps the target's identity.
    Object& operator=(const Object& other);
    virtual ~Object();

    virtual void dump() const;
    static const char* getClassName() { return className; }
    virtual const char* getInstanceClassName() const { return className; }

    // Gives this object a fresh identity and moves its registry entry; returns the new counter.
    int identify();

    static void addInstance(Object* object);
    static void removeInstance(Object* object);
    static void dumpInstances();
    static void dumpSizeInstances();
    static int getStackID() { return stackID.load(); }

    int ID;
    bool verbose = false;

private:
    static std::atomic<int> stackID;
};

}  // namespace velmur
