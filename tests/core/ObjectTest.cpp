/*
 * Checks the global Object registry: each constructed Object takes the next ID from a counter that
 * never reuses one, and holds an entry that dumpSizeInstances counts and dumpInstances lists until
 * the object is destroyed. The helpers capture standard output to read that count and listing
 * back. Because the registry is shared by every Object alive in the process, including
 * staticWidget and those of other tests, each test compares against values it took at its start
 * rather than against absolute numbers. The tests then cover copying, assignment, identify,
 * listing order, and long runs of creation and destruction.
 */
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/Object.h"
#include "support/CoutCapture.h"

using velmur::Object;
using velmur::test::CoutCapture;

namespace {

// Overrides getInstanceClassName so that listings and dump name the dynamic class, Widget, rather
// than Object.
class Widget : public Object {
public:
    static const char* className;
    const char* getInstanceClassName() const override { return className; }
};
const char* Widget::className = "Widget";

// Parses the number after the fixed prefix on the first captured line; at(0) throws if
// dumpSizeInstances printed nothing.
int countedInstances() {
    CoutCapture capture;
    Object::dumpSizeInstances();
    const std::string prefix = "Count of initialized Objects: ";
    std::string line = capture.lines().at(0);
    return std::stoi(line.substr(prefix.size()));
}

std::string listing() {
    CoutCapture capture;
    Object::dumpInstances();
    return capture.str();
}

// A static object built before main registers itself however translation units are ordered.
Widget staticWidget;

}  // namespace

TEST(Object, IdsIncreaseAndAreNotReused) {
    // Consecutive constructions give consecutive IDs; destroying a does not free its ID, so c gets
    // last + 1 rather than a's old ID.
    auto a = std::make_unique<Object>();
    auto b = std::make_unique<Object>();
    EXPECT_EQ(b->ID, a->ID + 1);
    int last = b->ID;
    a.reset();
    Object c;
    EXPECT_EQ(c.ID, last + 1);
    EXPECT_FALSE(c.verbose);
}

TEST(Object, RegistryFollowsCreationAndDestruction) {
    // Taken before the block so the test holds whatever else is alive, and an equal listing
    // afterwards shows the removal left no trace.
    int before = countedInstances();
    std::string listedBefore = listing();
    {
        Widget w;
        EXPECT_EQ(countedInstances(), before + 1);
        EXPECT_NE(
            listing().find("Object ID: " + std::to_string(w.ID) + " / instance of class: Widget\n"),
            std::string::npos);
    }
    EXPECT_EQ(countedInstances(), before);
    EXPECT_EQ(listing(), listedBefore);
}

TEST(Object, StaticObjectIsRegistered) {
    EXPECT_NE(listing().find("Object ID: " + std::to_string(staticWidget.ID) +
                             " / instance of class: Widget\n"),
              std::string::npos);
}

TEST(Object, CopyGetsItsOwnIdentityAndAssignmentKeepsIt) {
    int before = countedInstances();
    Widget original;
    original.verbose = true;
    {
        // The copy takes its own ID and registry entry, so the count rises by two, but it copies
        // verbose; assignment at 195 keeps the target's ID.
        Widget copy(original);
        EXPECT_NE(copy.ID, original.ID);
        EXPECT_TRUE(copy.verbose);
        EXPECT_EQ(countedInstances(), before + 2);

        Widget target;
        int targetId = target.ID;
        target = original;
        EXPECT_EQ(target.ID, targetId);
    }
    // Destroying the copies must not remove the original's entry.
    EXPECT_EQ(countedInstances(), before + 1);
    EXPECT_NE(listing().find("Object ID: " + std::to_string(original.ID) + " "), std::string::npos);
}

TEST(Object, IdentifyMovesTheRegistryEntry) {
    int before = countedInstances();
    {
        Widget w;
        int oldId = w.ID;
        // The returned counter is the next ID to be handed out, one past w's new ID; the old entry
        // disappears and the count stays the same, so the entry moved rather than being added.
        int counter = w.identify();
        EXPECT_EQ(counter, w.ID + 1);
        EXPECT_GT(w.ID, oldId);
        std::string list = listing();
        EXPECT_EQ(list.find("Object ID: " + std::to_string(oldId) + " "), std::string::npos);
        EXPECT_NE(list.find("Object ID: " + std::to_string(w.ID) + " "), std::string::npos);
        EXPECT_EQ(countedInstances(), before + 1);
    }
    EXPECT_EQ(countedInstances(), before);
}

TEST(Object, ListingIsInOrderOfCreation) {
    Widget first;
    Object second;
    std::string list = listing();
    // The first-created object must appear earlier in the listing than the later one.
    size_t a = list.find("Object ID: " + std::to_string(first.ID) + " / instance of class: Widget");
    size_t b =
        list.find("Object ID: " + std::to_string(second.ID) + " / instance of class: Object");
    ASSERT_NE(a, std::string::npos);
    ASSERT_NE(b, std::string::npos);
    EXPECT_LT(a, b);
}

TEST(Object, DumpWritesAddressAndDynamicClass) {
    Widget w;
    CoutCapture capture;
    // Called through a const Object reference so the class line must come from the dynamic type;
    // the first line only needs to start with the hexadecimal address prefix.
    static_cast<const Object&>(w).dump();
    auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("Object address: 0x", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1], "Object class: Widget");
    EXPECT_STREQ(Object::getClassName(), "Object");
}

// Many instances over many identities: survivors scattered among the destroyed are all listed,
// in order, and a second entry for a listed identity changes nothing.
TEST(Object, RegistryKeepsSurvivorsAmongManyDestroyed) {
    const int before = countedInstances();
    std::vector<std::unique_ptr<Widget>> widgets;
    // Of 20000 widgets, n % 4999 == 0 keeps indices 0, 4999, 9998, 14997 and 19996, so five
    // survivors sit among 19995 destroyed.
    for (int n = 0; n < 20000; ++n) widgets.push_back(std::make_unique<Widget>());
    std::vector<int> kept;
    for (size_t n = 0; n < widgets.size(); ++n) {
        if (n % 4999 == 0)
            kept.push_back(widgets[n]->ID);
        else
            widgets[n].reset();
    }
    EXPECT_EQ(countedInstances(), before + static_cast<int>(kept.size()));
    {
        Object impostor;
        const int own = impostor.ID;
        // The impostor borrows a survivor's ID and registers again; an unchanged count shows a
        // second entry for a listed ID is ignored. Its own ID is restored before it is destroyed,
        // so the survivor's entry stays.
        impostor.ID = kept[1];
        Object::addInstance(&impostor);
        impostor.ID = own;
    }
    EXPECT_EQ(countedInstances(), before + static_cast<int>(kept.size()));
    const std::string list = listing();
    size_t previous = 0;
    for (int id : kept) {
        const size_t at =
            list.find("Object ID: " + std::to_string(id) + " / instance of class: Widget\n");
        ASSERT_NE(at, std::string::npos) << id;
        // Positions must not decrease, because kept holds the IDs in creation order.
        EXPECT_GE(at, previous);
        previous = at;
    }
}

// Random births and deaths, enough to grow and shrink the registry several times: it lists
// exactly the living instances throughout.
TEST(Object, RegistryFollowsRandomBirthsAndDeaths) {
    // Reads the number after "Object ID: " on every listing line; stoi stops at the first
    // non-digit.
    auto listedIds = [] {
        std::set<int> ids;
        std::istringstream lines(listing());
        std::string line;
        const std::string prefix = "Object ID: ";
        while (std::getline(lines, line)) ids.insert(std::stoi(line.substr(prefix.size())));
        return ids;
    };
    const std::set<int> before = listedIds();
    std::mt19937 random(3);
    std::vector<std::unique_ptr<Widget>> alive;
    for (int round = 0; round < 6; ++round) {
        // Even rounds mostly create, odd rounds mostly destroy.
        for (int n = 0; n < 30000; ++n) {
            // An empty vector forces a creation; otherwise even rounds create with chance 8 in 10
            // and odd rounds with chance 1 in 10.
            const bool create = alive.empty() || random() % 10 < (round % 2 == 0 ? 8u : 1u);
            if (create) {
                alive.push_back(std::make_unique<Widget>());
            } else {
                // Swapping a random victim to the back and popping it destroys a random widget
                // without shifting the rest.
                std::swap(alive[random() % alive.size()], alive.back());
                alive.pop_back();
            }
        }
        // Objects alive before the test plus the living widgets must be exactly what is listed and
        // counted.
        std::set<int> expected = before;
        for (const auto& w : alive) expected.insert(w->ID);
        ASSERT_EQ(listedIds(), expected) << "round " << round;
        ASSERT_EQ(countedInstances(), static_cast<int>(expected.size())) << "round " << round;
    }
}
