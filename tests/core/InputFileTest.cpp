// Files read whole are refused up front when they could never be read whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "core/FileTestSupport.h"
#include "core/InputFile.h"

namespace velmur::test {
namespace {

TEST(InputFile, ReadsRegularFilesAndRefusesOthersWithTheirReason) {
    ScratchDirectory directory;
    ASSERT_FALSE(directory.path.empty());
    // Twelve bytes holding a NUL, CR LF and a 0xff byte, to check that nothing is translated or
    // cut short.
    const std::string bytes("VOX \0\r\n\xff end", 12);
    directory.write("file", bytes);
    directory.write("empty", "");
    directory.write("five", "12345");
    ASSERT_EQ(mkdir(directory.file("folder").c_str(), 0700), 0);
    // Opening a pipe with no writer can block, which is why each case runs under an alarm.
    ASSERT_EQ(mkfifo(directory.file("pipe").c_str(), 0600), 0);
    ASSERT_EQ(symlink(directory.file("file").c_str(), directory.file("link").c_str()), 0);
    // The link leads to an endless device, so it must be refused by type after the link is
    // followed.
    ASSERT_EQ(symlink("/dev/zero", directory.file("zero").c_str()), 0);
    const std::string d = directory.path;
    struct Case {
        const char* name;
        std::string file;
        uint64_t limit;
        bool read;
        std::string content;  // or the error
        // True when open refused the file for its size or type; a missing file fails without being
        // refused.
        bool refused;
    };
    const Case cases[] = {
        {"regular file, every byte kept", d + "file", 100, true, bytes, false},
        {"empty file", d + "empty", 100, true, "", false},
        {"exactly the limit", d + "five", 5, true, "12345", false},
        {"link to a regular file", d + "link", 100, true, bytes, false},
        {"missing", d + "none", 100, false, "cannot open " + d + "none", false},
        {"one byte over the limit", d + "five", 4, false,
         d + "five is larger than any test file (5 bytes; the limit is 4)", true},
        {"device", "/dev/zero", 100, false, "/dev/zero is not a regular file: it is a device",
         true},
        {"link to a device", d + "zero", 100, false,
         d + "zero is not a regular file: it is a device", true},
        {"named pipe without a writer", d + "pipe", 100, false,
         d + "pipe is not a regular file: it is a named pipe", true},
        {"directory", d + "folder", 100, false,
         d + "folder is not a regular file: it is a directory", true},
    };
    for (const Case& c : cases) {
        // A read that blocks ends the test program rather than hanging it.
        alarm(20);
        InputFile file;
        std::string error, content;
        const bool opened = file.open(c.file, c.limit, "test file", error);
        // readRest runs only if open succeeded.
        const bool read = opened && file.readRest(content, error);
        alarm(0);
        EXPECT_EQ(read, c.read) << "case " << c.name;
        EXPECT_EQ(read ? content : error, c.content) << "case " << c.name;
        EXPECT_EQ(file.refused(), c.refused) << "case " << c.name;
        std::string whole, wholeError;
        // The one-call readWhole must agree with open plus readRest in result and message.
        EXPECT_EQ(InputFile::readWhole(c.file, c.limit, "test file", whole, wholeError), c.read)
            << "case " << c.name;
        EXPECT_EQ(c.read ? whole : wholeError, c.content) << "case " << c.name;
    }
}

TEST(InputFile, AFileThatGrowsIsReadNoFurtherThanItsLimit) {
    ScratchDirectory directory;
    const std::string name = directory.write("growing", "1234");
    InputFile file;
    std::string error, content;
    // The file holds 4 bytes at open, under the limit of 6.
    ASSERT_TRUE(file.open(name, 6, "growing file", error)) << error;
    EXPECT_EQ(file.size(), 4u);
    std::ofstream(name, std::ios::app) << "56789";
    // After appending, the file holds 9 bytes; the read stops at the limit of 6 and reports the
    // overrun.
    EXPECT_FALSE(file.readRest(content, error));
    EXPECT_EQ(content, "123456");
    EXPECT_TRUE(file.overran());
    EXPECT_EQ(error, name +
                         " is larger than any growing file (it grew past the limit of 6 bytes "
                         "while it was read)");
}

TEST(InputFile, TheStreamReadsOnFromWhereReadsStopped) {
    ScratchDirectory directory;
    const std::string name = directory.write("text", "ObjectBuilt\n8 12\nrest");
    InputFile file;
    std::string error, word, rest;
    ASSERT_TRUE(file.open(name, 1000, "text", error)) << error;
    int a = 0, b = 0;
    // The stream and readRest share one position, so after "12" the rest starts at the newline.
    file.stream() >> word >> a >> b;
    EXPECT_EQ(word, "ObjectBuilt");
    EXPECT_EQ(a + b, 20);
    ASSERT_TRUE(file.readRest(rest, error)) << error;
    EXPECT_EQ(rest, "\nrest");
    EXPECT_FALSE(file.overran());
}

}  // namespace
}  // namespace velmur::test
