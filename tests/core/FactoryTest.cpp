/*
 * Tests the registry that builds serializable objects by class name or as copies of an object's
 * dynamic class. Gadget registers a static IFactory under its name during static initialisation.
 * FactoryManager::getInstance returns the shared registry that createObject consults. Constructing
 * another IFactory under the same name replaces the entry, and destroying it removes the name, so
 * one test re-registers Gadget::factory afterwards. Saving writes the dynamic class name before
 * the object's own fields, and loading reads that name to pick the factory.
 */
#include <gtest/gtest.h>

#include <memory>
#include <sstream>

#include "core/FactoryManager.h"
#include "core/IFactory.h"
#include "core/ISerializable.h"

using namespace velmur;

namespace {

class Gadget : public ISerializable {
public:
    static const char* className;
    const char* getInstanceClassName() const override { return className; }

    static ISerializable* create() { return new Gadget(); }
    // The registry picks this function by the source's class name, which is what makes the
    // static_cast to Gadget hold.
    static ISerializable* createCopy(const ISerializable& source) {
        return new Gadget(static_cast<const Gadget&>(source));
    }

    bool save(std::ostream& os) const override {
        // The base save writes the class name line first, as the test below shows.
        if (!ISerializable::save(os)) return false;
        os << size << std::endl;
        return !os.fail();
    }
    bool load(std::istream& is) override {
        if (!ISerializable::load(is)) return false;
        is >> size;
        return !is.fail();
    }

    int size = 0;
    static IFactory factory;
};
const char* Gadget::className = "Gadget";
// Registered during static initialisation, as the engine's own factories are.
IFactory Gadget::factory("Gadget", &Gadget::create, &Gadget::createCopy);

}  // namespace

TEST(Factory, CreatesRegisteredClassesOnly) {
    std::unique_ptr<ISerializable> made(FactoryManager::getInstance()->createObject("Gadget"));
    ASSERT_NE(made, nullptr);
    EXPECT_STREQ(made->getInstanceClassName(), "Gadget");
    EXPECT_TRUE(made->serializable);
    EXPECT_EQ(FactoryManager::getInstance()->createObject("Triangle"), nullptr);
}

TEST(Factory, CopiesThroughTheDynamicClass) {
    Gadget original;
    original.size = 42;
    std::unique_ptr<ISerializable> copy(
        FactoryManager::getInstance()->createObject(static_cast<const ISerializable&>(original)));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<Gadget*>(copy.get())->size, 42);
    // The copy gets its own ID rather than the original's.
    EXPECT_NE(copy->ID, original.ID);
}

TEST(Factory, LaterRegistrationReplacesAndDestroyedFactoryIsForgotten) {
    static int madeByReplacement = 0;
    {
        // Constructing this factory registers it under "Gadget" in place of Gadget::factory; its
        // copy function is null, so copying yields nullptr.
        IFactory replacement(
            "Gadget", [] { return static_cast<ISerializable*>(new Gadget()); }, nullptr);
        replacement.createFunction = [] {
            ++madeByReplacement;
            return static_cast<ISerializable*>(new Gadget());
        };
        delete FactoryManager::getInstance()->createObject("Gadget");
        EXPECT_EQ(madeByReplacement, 1);
        Gadget source;
        EXPECT_EQ(
            FactoryManager::getInstance()->createObject(static_cast<const ISerializable&>(source)),
            nullptr);
    }
    // The replacement's destructor removed the name, so Gadget is unknown until it is registered
    // again on the next line.
    EXPECT_EQ(FactoryManager::getInstance()->createObject("Gadget"), nullptr);
    FactoryManager::getInstance()->syndicateFactory("Gadget", &Gadget::factory);
}

TEST(Factory, EndServiceDropsTheRegistry) {
    FactoryManager* first = FactoryManager::getInstance();
    // releaseFactories empties the registry; endService then clears the singleton, and getInstance
    // builds a new one.
    first->releaseFactories();
    EXPECT_EQ(first->createObject("Gadget"), nullptr);
    FactoryManager::endService();
    EXPECT_EQ(FactoryManager::singleton, nullptr);
    EXPECT_NE(FactoryManager::getInstance(), nullptr);
}

TEST(Serialization, SaveThroughBaseWritesDynamicClassNameFirst) {
    Gadget gadget;
    gadget.size = 7;
    const ISerializable& base = gadget;
    std::ostringstream out;
    ASSERT_TRUE(base.save(out));
    EXPECT_EQ(out.str(), "Gadget\n7\n");

    std::istringstream in(out.str());
    std::string name;
    in >> name;
    std::unique_ptr<ISerializable> loaded(FactoryManager::getInstance()->createObject(name));
    ASSERT_NE(loaded, nullptr);
    ASSERT_TRUE(loaded->load(in));
    EXPECT_EQ(static_cast<Gadget*>(loaded.get())->size, 7);
}

TEST(Serialization, SaveToFailedStreamReportsFailure) {
    Gadget gadget;
    std::ostringstream out;
    // With badbit set, save must report failure instead of true.
    out.setstate(std::ios::badbit);
    EXPECT_FALSE(gadget.save(out));
}
