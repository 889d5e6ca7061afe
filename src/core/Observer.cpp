#include "core/Observer.h"

#include "core/Subject.h"

namespace velmur {

const char* Observer::className = "Observer";

Observer::~Observer() { releaseSubjects(); }

void Observer::onNotify(Object* source, int event) {
    if (event == eventRecordSubject) {
        // Only a subject can be asked later to drop this observer.
        if (auto* subject = dynamic_cast<Subject*>(source)) subjects.push_back(subject);
    } else if (event == eventSubjectGone) {
        subjects.remove_if([source](Subject* subject) { return subject == source; });
    }
}

void Observer::releaseSubjects() {
    for (Subject* subject : subjects) subject->removeObserver(this);
}

}  // namespace velmur
