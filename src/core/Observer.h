#pragma once

#include <list>

#include "core/Object.h"

namespace velmur {

class Subject;

// Receives notifications from subjects and remembers them, so that either side can detach
// from the other when it goes away.
class Observer : public Object {
public:
    static const char* className;
    static const char* getClassName() { return className; }
    const char* getInstanceClassName() const override { return className; }

    static constexpr int eventRecordSubject = 0;
    static constexpr int eventSubjectGone = 6;

    Observer() = default;
    Observer(const Observer&) = delete;
    Observer& operator=(const Observer&) = delete;
    // Asks each subject to drop it.
    ~Observer() override;

    virtual void onNotify(Object* source, int event);
    void releaseSubjects();

    const std::list<Subject*>& getSubjects() const { return subjects; }

private:
    friend class Subject;
    std::list<Subject*> subjects;  // not owned
};

}  // namespace velmur
