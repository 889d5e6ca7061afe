/*
 * Exercises how Subject and Observer link: addObserver registers an observer, notify calls
 * onNotify on each entry, and removeObserver unregisters it. Recorder logs every call and can
 * detach itself mid-notification. The tests cover duplicate registration, detaching during a walk,
 * a subject destroyed first, an observer destroyed first, and the subject list the observer base
 * keeps.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/Observer.h"
#include "core/Subject.h"

using velmur::Object;
using velmur::Observer;
using velmur::Subject;

namespace {

// Records what it is told; may detach itself from inside a notification.
class Recorder : public Observer {
public:
    // The base call comes first because it keeps getSubjects up to date: it adds a Subject source,
    // ignores a plain Object and drops the subject on event 6.
    void onNotify(Object* source, int event) override {
        Observer::onNotify(source, event);
        received.emplace_back(source, event);
        // Detaching here removes the observer while the subject is still walking its observers.
        if (detachOnNotify) detachOnNotify->removeObserver(this);
    }
    std::vector<std::pair<Object*, int>> received;
    Subject* detachOnNotify = nullptr;
};

}  // namespace

TEST(SubjectObserver, AddedTwiceNotifiedTwiceRemovedOnce) {
    Subject subject;
    Recorder recorder;
    subject.addObserver(&recorder);
    // Registered twice, the recorder is told twice per notify, yet one removeObserver clears both
    // entries.
    subject.addObserver(&recorder);
    subject.notify(&subject, 2);
    EXPECT_EQ(recorder.received.size(), 2u);

    subject.removeObserver(&recorder);
    subject.notify(&subject, 2);
    EXPECT_EQ(recorder.received.size(), 2u);
    EXPECT_TRUE(subject.getObservers().empty());
}

TEST(SubjectObserver, DetachingDuringNotificationGetsCurrentEventOnly) {
    Subject subject;
    Recorder leaving, staying;
    leaving.detachOnNotify = &subject;
    subject.addObserver(&leaving);
    subject.addObserver(&staying);

    // The leaving recorder takes event 4 and detaches, so event 2 reaches only the staying one.
    subject.notify(&subject, 4);
    subject.notify(&subject, 2);
    EXPECT_EQ(leaving.received, (std::vector<std::pair<Object*, int>>{{&subject, 4}}));
    EXPECT_EQ(staying.received.size(), 2u);
}

TEST(SubjectObserver, DestroyedSubjectTellsEachObserverOnce) {
    Recorder a, b;
    Object* address;
    {
        Subject subject;
        address = &subject;
        subject.addObserver(&a);
        subject.addObserver(&b);
        EXPECT_EQ(a.getSubjects().size(), 1u);
    }
    for (Recorder* r : {&a, &b}) {
        EXPECT_EQ(r->received, (std::vector<std::pair<Object*, int>>{{address, 6}}));
        EXPECT_TRUE(r->getSubjects().empty());
    }
}

TEST(SubjectObserver, DestroyedObserverIsDroppedAtNextWalk) {
    Subject subject;
    Recorder staying;
    {
        Recorder leaving;
        subject.addObserver(&leaving);
        subject.addObserver(&staying);
    }
    // The destroyed recorder is still registered; notify must skip it and prune its entry, leaving
    // one observer.
    subject.notify(&subject, 2);  // must not reach the destroyed observer
    EXPECT_EQ(subject.getObservers().size(), 1u);
    EXPECT_EQ(staying.received.size(), 1u);
}

TEST(SubjectObserver, RecordEventKeepsOnlySubjects) {
    Subject subject;
    Object plain;
    Recorder recorder;
    recorder.onNotify(&subject, 0);
    recorder.onNotify(&plain, 0);
    ASSERT_EQ(recorder.getSubjects().size(), 1u);
    EXPECT_EQ(recorder.getSubjects().front(), &subject);
    recorder.onNotify(&subject, 6);
    EXPECT_TRUE(recorder.getSubjects().empty());
}
