/*
 * Checks the GUIManager singleton: its default settings, how applyConfig reads a top-level GUI
 * section of a parsed configuration, and that endService resets everything. Configurations are
 * parsed from text with Parser, and the detached Module is held in a unique_ptr, which deletes it
 * at the end of the test. The fixture ends the service before and after each test, so every
 * GetInstance in a test starts from the defaults.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/GUIManager.h"
#include "parser/Module.h"
#include "parser/Parser.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

// Compares the four components one by one, labelling a failure with the colour's name.
void expectColor(const Vector4D& color, float x, float y, float z, float w, const char* what) {
    EXPECT_FLOAT_EQ(color.x, x) << what;
    EXPECT_FLOAT_EQ(color.y, y) << what;
    EXPECT_FLOAT_EQ(color.z, z) << what;
    EXPECT_FLOAT_EQ(color.w, w) << what;
}

// The default settings, listed once so that several tests can assert that nothing changed.
void expectDefaults(const GUIManager& manager) {
    EXPECT_FLOAT_EQ(manager.menuWidth, 200.0f);
    EXPECT_FLOAT_EQ(manager.lineWidth, 40.0f);
    EXPECT_FLOAT_EQ(manager.lineRatio, 1.1f);
    EXPECT_FLOAT_EQ(manager.lineHeight, 0.08f);
    EXPECT_EQ(manager.fontName, "Arial");
    expectColor(manager.colorFront, 0, 0, 0, 1, "colorFront");
    expectColor(manager.colorBackground, 1, 1, 1, 1, "colorBackground");
    expectColor(manager.colorHighlight, 0.5f, 0.5f, 0.5f, 0.5f, "colorHighlight");
    expectColor(manager.colorFontFront, 0, 0, 0, 1, "colorFontFront");
    expectColor(manager.colorFontBackground, 1, 1, 1, 0, "colorFontBackground");
    expectColor(manager.colorFontHighlight, 0.5f, 0.5f, 0.5f, 0.5f, "colorFontHighlight");
}

// Every test starts from a fresh singleton and leaves none behind.
class GUISettings : public ::testing::Test {
protected:
    void SetUp() override { GUIManager::endService(); }
    void TearDown() override { GUIManager::endService(); }

    // The capture keeps parser output out of the test log; a parse failure is reported together
    // with the text that caused it.
    static std::unique_ptr<Module> configuration(const std::string& text) {
        test::CoutCapture quiet;
        Parser parser;
        EXPECT_TRUE(parser.parse(text)) << text;
        return std::unique_ptr<Module>(parser.detachModule());
    }
};

// Repeated GetInstance calls return the same object.
TEST_F(GUISettings, SingletonStartsWithTheDefaults) {
    GUIManager* manager = GUIManager::GetInstance();
    EXPECT_EQ(GUIManager::GetInstance(), manager);
    expectDefaults(*manager);
    EXPECT_STREQ(manager->getInstanceClassName(), "GUIManager");
}

// applyConfig returns false for a null module, and also when the only GUI element is nested inside
// another section instead of standing at the top level; in both cases the defaults stay in place.
TEST_F(GUISettings, ConfigurationWithoutGUIKeepsTheDefaults) {
    GUIManager* manager = GUIManager::GetInstance();
    EXPECT_FALSE(manager->applyConfig(nullptr));
    auto config = configuration("<View><Width>1280</Width></View><Other><GUI></GUI></Other>");
    EXPECT_FALSE(manager->applyConfig(config.get()));
    expectDefaults(*manager);
}

// All twelve keys are given in shuffled order next to an unrelated View section, and each one is
// read. fontName keeps its leading space as written.
TEST_F(GUISettings, ReadsEveryKeyInAnyOrder) {
    auto config = configuration(
        "<View><Width>1</Width></View>\n"
        "<GUI>\n"
        "  <colorFontHighlight>0.1 0.2 0.3 0.4</colorFontHighlight>\n"
        "  <fontName> Courier New</fontName>\n"
        "  <lineHeight>0.5</lineHeight>\n"
        "  <colorFront>1 0 0 1</colorFront>\n"
        "  <colorBackground>0 1 0 1</colorBackground>\n"
        "  <colorHighlight>0 0 1 1</colorHighlight>\n"
        "  <colorFontFront>0.5 0 0 1</colorFontFront>\n"
        "  <colorFontBackground>0 0.5 0 1</colorFontBackground>\n"
        "  <menuWidth>320</menuWidth>\n"
        "  <lineWidth>24</lineWidth>\n"
        "  <lineRatio>1.5</lineRatio>\n"
        "</GUI>");
    GUIManager* manager = GUIManager::GetInstance();
    EXPECT_TRUE(manager->applyConfig(config.get()));
    EXPECT_FLOAT_EQ(manager->menuWidth, 320.0f);
    EXPECT_FLOAT_EQ(manager->lineWidth, 24.0f);
    EXPECT_FLOAT_EQ(manager->lineRatio, 1.5f);
    EXPECT_FLOAT_EQ(manager->lineHeight, 0.5f);
    EXPECT_EQ(manager->fontName, " Courier New");  // raw text
    expectColor(manager->colorFront, 1, 0, 0, 1, "colorFront");
    expectColor(manager->colorBackground, 0, 1, 0, 1, "colorBackground");
    expectColor(manager->colorHighlight, 0, 0, 1, 1, "colorHighlight");
    expectColor(manager->colorFontFront, 0.5f, 0, 0, 1, "colorFontFront");
    expectColor(manager->colorFontBackground, 0, 0.5f, 0, 1, "colorFontBackground");
    expectColor(manager->colorFontHighlight, 0.1f, 0.2f, 0.3f, 0.4f, "colorFontHighlight");
}

// Values that do not parse ("wide", empty text, a colour with three numbers, a word) each leave
// the current value, while lineRatio in the same section is still read and applyConfig still
// returns true.
TEST_F(GUISettings, ValuesThatDoNotReadKeepTheCurrentOnes) {
    auto config = configuration(
        "<GUI><menuWidth>wide</menuWidth><lineWidth></lineWidth>"
        "<colorFront>1 0 0</colorFront><colorBackground>red</colorBackground>"
        "<lineRatio>2</lineRatio></GUI>");
    GUIManager* manager = GUIManager::GetInstance();
    EXPECT_TRUE(manager->applyConfig(config.get()));
    EXPECT_FLOAT_EQ(manager->menuWidth, 200.0f);
    EXPECT_FLOAT_EQ(manager->lineWidth, 40.0f);
    EXPECT_FLOAT_EQ(manager->lineRatio, 2.0f);
    expectColor(manager->colorFront, 0, 0, 0, 1, "colorFront");
    expectColor(manager->colorBackground, 1, 1, 1, 1, "colorBackground");
}

// endService discards the instance, so the next GetInstance builds one with the default font name
// again.
TEST_F(GUISettings, EndServiceStartsOverWithTheDefaults) {
    auto config = configuration("<GUI><fontName>Mono</fontName></GUI>");
    ASSERT_TRUE(GUIManager::GetInstance()->applyConfig(config.get()));
    EXPECT_EQ(GUIManager::GetInstance()->fontName, "Mono");
    GUIManager::endService();
    EXPECT_EQ(GUIManager::GetInstance()->fontName, "Arial");
}

}  // namespace
}  // namespace velmur
