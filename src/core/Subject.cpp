/*
 * Keeps a list of observers and adds itself to each observer's list of subjects. Removals are
 * queued and applied only at the start of notify or release, so an observer may detach while it is
 * being notified.
 */
#include "core/Subject.h"

#include "core/Observer.h"

namespace velmur {

const char* Subject::className = "Subject";

Subject::~Subject() { releaseObservers(); }

void Subject::addObserver(Observer* observer) {
    observers.push_back(observer);
    observer->subjects.push_back(this);
}

void Subject::removeObserver(Observer* observer) { removedObservers.push_back(observer); }

void Subject::cleanObservers() {
    for (Observer* removed : removedObservers) observers.remove(removed);
    removedObservers.clear();
}

void Subject::notify(Object* source, int event) {
    cleanObservers();
    // Observers that detach during the walk stay listed until the next one.
    for (Observer* observer : observers) observer->onNotify(source, event);
}

void Subject::releaseObservers() {
    cleanObservers();
    // The observer's handling of this event drops this subject from its own list.
    for (Observer* observer : observers) observer->onNotify(this, Observer::eventSubjectGone);
    removedObservers.clear();
}

}  // namespace velmur
