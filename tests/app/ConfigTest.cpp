/*
 * Tests of how `Application3D` starts from its configuration. `initConfig` reads `config.def` from
 * the data directory in `app.path`, optionally lays a user file over it, keeps the parsed tree in
 * `app.config` and logs that tree. `initEvents` and `initModels` then read their verbosity
 * switches from the tree and announce them. Each case gets a fresh `TempDirectory` and
 * `Application3D`, and the console is captured with `CoutCapture`, so logged lines can be compared
 * exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "app/AppTestSupport.h"
#include "app/Application3D.h"
#include "app/FileLocations.h"
#include "models/ModelManager.h"
#include "parser/Module.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

using test::CoutCapture;
using test::TempDirectory;

// The lines of the output that are not the parser's trace of the tags it reads.
std::vector<std::string> withoutParserTrace(const std::vector<std::string>& lines) {
    // `rfind` from position 0 only tests the prefix. Lines starting with the trace prefix are
    // dropped and the rest keep their order.
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        if (line.rfind("[Information] tag being parsed: ", 0) != 0) kept.push_back(line);
    return kept;
}

// A missing file and an empty file both give false, a null tree and no log. A readable file logs
// the tree, opened by `<__module>`, with each element's value following its tag.
TEST(InitConfig, ReadsConfigDefFromTheDataDirectoryAndLogsItsTree) {
    struct Case {
        const char* name;
        const char* content;  // null: no config.def
        bool read;
        std::vector<std::string> logged;
    } cases[] = {
        {"missing file", nullptr, false, {}},
        {"empty file", "", false, {}},
        {"view keys",
         "<View>\n<Width>1280</Width>\n</View>\n<Picking><Verbose></Verbose></Picking>\n",
         true,
         {"<__module>", "<View>", "<Width>1280", "</Width>", "</View>", "<Picking>", "<Verbose>",
          "</Verbose>", "</Picking>", "</__module>"}},
        // What parsed before the error is kept, as the design of the file format asks.
        {"parse error after a key",
         "<View><Width>800</Width></View><Broken>",
         true,
         {"<__module>", "<View>", "<Width>800", "</Width>", "</View>", "<Broken>", "</Broken>",
          "</__module>"}},
    };
    for (const Case& c : cases) {
        TempDirectory data;
        // A null content writes no file, which makes the missing-file case.
        if (c.content) data.write("config.def", c.content);
        // A new application per case keeps one case's tree from reaching the next.
        Application3D app;
        app.path = data.dir();
        CoutCapture console;
        EXPECT_EQ(app.initConfig(), c.read) << "case " << c.name;
        EXPECT_EQ(app.config != nullptr, c.read) << "case " << c.name;
        EXPECT_EQ(withoutParserTrace(console.lines()), c.logged) << "case " << c.name;
    }
}

// The second read of the rewritten file must expose width 800, not the 640 of the first tree.
TEST(InitConfig, ReadingAgainReplacesTheTree) {
    TempDirectory data;
    data.write("config.def", "<View><Width>640</Width></View>");
    Application3D app;
    app.path = data.dir();
    CoutCapture console;
    ASSERT_TRUE(app.initConfig());
    Module* first = app.config;
    data.write("config.def", "<View><Width>800</Width></View>");
    ASSERT_TRUE(app.initConfig());
    ASSERT_NE(app.config, nullptr);
    // Attribute iteration is started on the tree and on the `View` element before `getNext`
    // lookups.
    app.config->startAttributes();
    BaseParserElement* view = app.config->getNextAttribute("View");
    ASSERT_NE(view, nullptr);
    int width = 0;
    view->startAttributes();
    EXPECT_TRUE(view->getNextAttributeValueInt("Width", width));
    EXPECT_EQ(width, 800);
    (void)first;  // freed by the second read; the leak checker watches it
}

// The verbosity switches that need no window; only the presence of the inner element counts.
TEST(ConfigSwitches, PickingAndModelsSwitchesWriteTheirLine) {
    // `Verbose` counts only as a direct child of `Picking` or `Models`, and its text, even "no",
    // does not turn it off. A `Verbose` at the top level or a differently named child sets
    // nothing.
    struct Case {
        const char* name;
        const char* content;
        bool picking;
        bool models;
    } cases[] = {
        {"no configuration", nullptr, false, false},
        {"picking", "<Picking><Verbose>no</Verbose></Picking>", true, false},
        {"models", "<Models><Verbose></Verbose></Models>", false, true},
        {"both, in any order",
         "<Models><Verbose></Verbose></Models><Picking><Verbose></Verbose></Picking>", true, true},
        {"switch at the wrong level", "<Verbose></Verbose><Picking><Other></Other></Picking>",
         false, false},
        {"the shader switch is not the picking one",
         "<Picking><SourceVerbose></SourceVerbose></Picking>", false, false},
    };
    for (const Case& c : cases) {
        TempDirectory data;
        if (c.content) data.write("config.def", c.content);
        Application3D app;
        app.path = data.dir();
        // With `loadModels` off, `initModels` does not look for `models.txt` and adds no lines.
        app.loadModels = false;
        CoutCapture console;
        (void)app.initConfig();
        // This drops `initConfig`'s output, so only the lines of `initEvents` and `initModels` are
        // compared.
        console.clear();
        EXPECT_TRUE(app.initEvents()) << "case " << c.name;
        EXPECT_EQ(app.pickingVerbose, c.picking) << "case " << c.name;
        EXPECT_TRUE(app.initModels()) << "case " << c.name;
        // There is no window in these tests, so this error line comes first in every case,
        // followed by the picking line and then the models line.
        std::vector<std::string> expected{"[Error] syndication of NULL window"};
        if (c.picking) expected.push_back("[Information] Picking is now verbose");
        if (c.models) expected.push_back("[Information] Model Manager is now verbose");
        EXPECT_EQ(console.lines(), expected) << "case " << c.name;
    }
}

// With loading off, `initModels` succeeds silently and points `modelManager` at the singleton with
// the data directory as its path. With loading on, the empty directory has no `models.txt`, so it
// fails and logs the two lines.
TEST(InitModels, LoadsTheDescriptorOnlyWhenAskedAndReportsItsAbsence) {
    TempDirectory data;
    Application3D app;
    app.path = data.dir();
    CoutCapture console;
    app.loadModels = false;
    EXPECT_TRUE(app.initModels());
    EXPECT_EQ(console.str(), "");
    ASSERT_EQ(app.modelManager, ModelManager::getInstance());
    EXPECT_EQ(app.modelManager->path, data.dir());
    app.loadModels = true;
    EXPECT_FALSE(app.initModels());
    EXPECT_EQ(console.lines(),
              (std::vector<std::string>{"[Information] Attempting to open model descriptor: "
                                        "models.txt",
                                        "[ERROR] model descriptor not found"}));
}

// The user's configuration lies over the shipped one tag by tag: a user who sets only the width
// keeps the shipped height.
TEST(InitConfig, UserConfigurationReplacesTheShippedTagsOneByOne) {
    TempDirectory data, config;
    data.write("config.def",
               "<View><Width>1280</Width><Height>720</Height></View>"
               "<Picking><Verbose></Verbose></Picking>");
    config.write("config.def",
                 "<View><Width>800</Width><Start>2</Start></View>"
                 "<Models><Verbose></Verbose></Models>");
    Application3D app;
    app.path = data.dir();
    // `inFolder` keeps every location in the data directory, and only the user configuration is
    // pointed at the second directory.
    app.locations = FileLocations::inFolder(data.dir());
    app.locations.userConfig = config.dir() + "config.def";
    CoutCapture console;
    ASSERT_TRUE(app.initConfig());
    EXPECT_TRUE(
        console.contains("[Information] user configuration read: " + config.dir() + "config.def"));
    std::vector<std::string> tags;
    // The two levels of the tree are flattened to "Top/Child=value" in tree order. In the result,
    // the replaced `Width` keeps its place, `Height` survives from the shipped file, the new
    // `Start` comes after it, and `Models` follows the shipped top tags.
    for (const BaseParserElement* top : app.config->getAttributes())
        for (const BaseParserElement* child : top->getAttributes())
            tags.push_back(top->name + "/" + child->name + "=" + child->value);
    EXPECT_EQ(tags, (std::vector<std::string>{"View/Width=800", "View/Height=720", "View/Start=2",
                                              "Picking/Verbose=", "Models/Verbose="}));
}

}  // namespace
}  // namespace velmur
