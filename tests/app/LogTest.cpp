/*
 * Checks how Application3D names, opens and closes its log file. The name is the data path, the
 * application name and the local start time, with each field padded to two digits. initLog sends
 * std::cout into that file and endLog gives it back. Each test gets a fresh temporary directory
 * and application from the Log fixture. The start second can't be fixed, so namesBetween lists
 * every name the file could take between two clock readings. Captures are made before initLog, so
 * endLog hands std::cout back to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>

#include "app/AppTestSupport.h"
#include "app/Application3D.h"
#include "support/CoutCapture.h"

namespace velmur {
namespace {

using test::CoutCapture;
using test::readLines;
using test::StdoutCapture;
using test::TempDirectory;

// std::tm counts years from 1900 and months from 0, so 7 March 2024 is stored as tm_year 124 and
// tm_mon 2; logFileName must undo both offsets.
std::tm localTime(int year, int month, int day, int hour, int minute, int second) {
    std::tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    return time;
}

// The path is joined to the name with no separator added, which is why "/data/" ends in a slash.
// The date is joined by underscores and the time by hyphens, so 09:05:02 on 7 March 2024 gives
// "_2024_03_07_09-05-02.log". The year-boundary cases would expose an unreversed tm offset.
TEST(LogFileName, IsPathNameAndZeroPaddedLocalTime) {
    struct Case {
        const char* name;
        std::tm time;
        const char* expected;
    } cases[] = {
        {"single digits padded", localTime(2024, 3, 7, 9, 5, 2),
         "/data/Test Add Shape_2024_03_07_09-05-02.log"},
        {"first second of a year", localTime(2025, 1, 1, 0, 0, 0),
         "/data/Test Add Shape_2025_01_01_00-00-00.log"},
        {"last second of a year", localTime(1999, 12, 31, 23, 59, 59),
         "/data/Test Add Shape_1999_12_31_23-59-59.log"},
    };
    // Each failure is tagged with its case name, so one loop can report several distinct cases.
    for (const Case& c : cases)
        EXPECT_EQ(Application3D::logFileName("/data/", "Test Add Shape", c.time), c.expected)
            << "case " << c.name;
}

class Log : public ::testing::Test {
protected:
    // The names the log may take for a start between these two instants.
    std::vector<std::string> namesBetween(std::time_t before, std::time_t after) {
        std::vector<std::string> names;
        // Both ends are inclusive: a start at 12:00:00.9 that returns at 12:00:01.1 allows names
        // for both seconds. localtime_r converts each second as the application would.
        for (std::time_t t = before; t <= after; ++t) {
            std::tm local{};
            localtime_r(&t, &local);
            names.push_back(Application3D::logFileName(app.path, app.name, local));
        }
        return names;
    }

    // dir() ends with a separator, so it can serve as app.path directly.
    TempDirectory data;
    Application3D app;
};

TEST_F(Log, RedirectsStandardOutputIntoTheNamedFileUntilEnded) {
    app.path = data.dir();
    app.name = "Test Add Shape";
    // Both captures exist before initLog. endLog restores std::cout to the CoutCapture's buffer,
    // which is how "after the log" reaches console. terminal receives the announcement the log
    // prints when it opens.
    CoutCapture console;
    StdoutCapture terminal;
    // before and after bracket the moment initLog reads the clock, for namesBetween.
    std::time_t before = std::time(nullptr);
    ASSERT_TRUE(app.initLog());
    std::time_t after = std::time(nullptr);
    std::cout << "[Information] a line of the run" << std::endl;
    ASSERT_TRUE(app.endLog());
    std::cout << "after the log" << std::endl;
    // terminal is restored before its text is compared.
    terminal.restore();

    std::vector<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(data.dir()))
        files.push_back(entry.path().string());
    // The log file is the only thing written into the data directory.
    ASSERT_EQ(files.size(), 1u);
    std::vector<std::string> names = namesBetween(before, after);
    EXPECT_NE(std::find(names.begin(), names.end(), files[0]), names.end()) << files[0];
    // The announcement names the full file path and goes to the terminal, not into the file.
    EXPECT_EQ(terminal.str(), "[information] log is now directed to file " + files[0] + "\n");
    // The log's own lines use a lowercase "[information]", while the line the test writes keeps
    // its capital; both land in the file in order.
    EXPECT_EQ(readLines(files[0]),
              (std::vector<std::string>{"[information] Start logging events on 'out' flow stream",
                                        "[Information] a line of the run",
                                        "[information] End logging events"}));
    // Once the log is closed, standard output is the console again.
    EXPECT_EQ(console.str(), "after the log\n");
    // endLog resets logFile, which EndWithoutALogFails relies on to return false.
    EXPECT_EQ(app.logFile, nullptr);
}

// Two starts in the same second produce the same name, so the second initLog reopens that file and
// truncates it, and "first run" disappears.
TEST_F(Log, SecondStartInTheSameSecondTruncatesTheFile) {
    app.path = data.dir();
    app.name = "Twice";
    CoutCapture console;
    StdoutCapture terminal;
    // Retried when the two starts straddle a second boundary.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // Each attempt clears the directory so files from a straddled attempt don't count.
        std::filesystem::remove_all(data.dir());
        std::filesystem::create_directories(data.dir());
        std::time_t before = std::time(nullptr);
        ASSERT_TRUE(app.initLog());
        std::cout << "first run" << std::endl;
        ASSERT_TRUE(app.endLog());
        ASSERT_TRUE(app.initLog());
        std::cout << "second run" << std::endl;
        ASSERT_TRUE(app.endLog());
        // If the clock moved on, the two names may differ and the check below would not apply, so
        // the attempt is retried.
        if (std::time(nullptr) != before) continue;
        auto files = std::filesystem::directory_iterator(data.dir());
        std::string file = files->path().string();
        // Exactly one file is left, proving the second start reused the name.
        EXPECT_EQ(++files, std::filesystem::directory_iterator());
        EXPECT_EQ(readLines(file), (std::vector<std::string>{
                                       "[information] Start logging events on 'out' flow stream",
                                       "second run", "[information] End logging events"}));
        return;
    }
    // Reached only if all five attempts crossed a second boundary.
    FAIL() << "no two starts within one second";
}

TEST_F(Log, UnwritableFileLeavesOutputOnTheConsole) {
    // The "/" makes the file name go through a folder that does not exist.
    app.path = data.dir();
    // initLog still returns true here. std::cout stays on the console, and endLog writes its
    // closing line there.
    app.name = "bad/name";
    CoutCapture console;
    StdoutCapture terminal;
    EXPECT_TRUE(app.initLog());
    std::cout << "still on the console" << std::endl;
    EXPECT_TRUE(app.endLog());
    EXPECT_EQ(console.lines(), (std::vector<std::string>{"still on the console",
                                                         "[information] End logging events"}));
    // No file or folder was created for the failed name.
    EXPECT_TRUE(std::filesystem::is_empty(data.dir()));
}

TEST_F(Log, EndWithoutALogFails) {
    CoutCapture console;
    // With no log open, endLog returns false and prints nothing.
    EXPECT_FALSE(app.endLog());
    EXPECT_EQ(console.str(), "");
}

}  // namespace
}  // namespace velmur
