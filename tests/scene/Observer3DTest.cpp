#include <gtest/gtest.h>

#include <memory>

#include "scene/IObject3D.h"
#include "scene/Observer3D.h"
#include "scene/SceneTestSupport.h"

namespace velmur::test {
namespace {

// The follower's matrix is moved without declaring it: only a reaction to the notification
// brings its world limits to the new place.
TEST(Observer3DTest, OnlyMoveEventsMakeTheFollowerRecomputeItsMatrix) {
    for (int event = 0; event <= 7; ++event) {
        IObject3D leader, follower;
        leader.subject.addObserver(follower.getObserver());
        *follower.getMatrixObjectChange() = translation(5, 0, 0);
        follower.unchangeMatrixObject();

        leader.subject.notify(&leader, event);

        const bool reacts = event == 2 || event == 4;
        EXPECT_EQ(follower.matrixChanged, reacts) << "event " << event;
        EXPECT_TRUE(vectorNear(follower.worldLimitMin, reacts ? P(5, 0, 0) : P(0, 0, 0)))
            << "event " << event;
    }
}

TEST(Observer3DTest, KeepsTheBookkeepingOfItsSubjects) {
    IObject3D follower;
    Observer3D* observer = follower.getObserver();
    EXPECT_EQ(follower.getObserver(), observer);
    EXPECT_EQ(observer->object, &follower);
    {
        IObject3D leader;
        leader.subject.addObserver(observer);
        EXPECT_EQ(observer->getSubjects().size(), 1u);
        // Event 0 records its source when that source is a subject.
        IObject3D other;
        observer->onNotify(&other.subject, 0);
        EXPECT_EQ(observer->getSubjects().size(), 2u);
        observer->onNotify(&other.subject, 6);
        ASSERT_EQ(observer->getSubjects().size(), 1u);
        EXPECT_EQ(observer->getSubjects().front(), &leader.subject);
    }
    // The leader went first and said so.
    EXPECT_TRUE(observer->getSubjects().empty());
}

TEST(Observer3DTest, AFollowerThatGoesFirstIsNeverNotifiedAgain) {
    IObject3D leader;
    auto follower = std::make_unique<IObject3D>();
    leader.subject.addObserver(follower->getObserver());
    follower.reset();
    // Would reach freed memory if the follower were still listed.
    leader.subject.notify(&leader, 2);
    EXPECT_TRUE(leader.subject.getObservers().empty());
}

TEST(Observer3DTest, AReleasedObserverIsReplacedOnTheNextRequest) {
    IObject3D leader, follower;
    leader.subject.addObserver(follower.getObserver());
    follower.releaseObserver();
    EXPECT_EQ(follower.observer, nullptr);
    leader.subject.notify(&leader, 2);
    EXPECT_TRUE(leader.subject.getObservers().empty());
    EXPECT_NE(follower.getObserver(), nullptr);
}

}  // namespace
}  // namespace velmur::test
