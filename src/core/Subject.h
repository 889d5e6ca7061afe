#pragma once

#include <list>

#include "core/Object.h"

namespace velmur {

class Observer;

// Tells its observers that something happened to it, with an integer event code. Removal is
// deferred to the next walk so an observer may detach itself from inside a notification.
class Subject : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    Subject() = default;
    Subject(const Subject&) = delete;
    Subject& operator=(const Subject&) = delete;
    // Tells every observer that it goes away (event 6).
    ~Subject() override;

    void addObserver(Observer* observer);
    void removeObserver(Observer* observer);
    void cleanObservers();
    void notify(Object* source, int event);
    void releaseObservers();

    const std::list<Observer*>& getObservers() const { return observers; }

private:
    std::list<Observer*> observers;         // not owned, in order of registration
    std::list<Observer*> removedObservers;  // removals asked and not yet applied
};

}  // namespace velmur
