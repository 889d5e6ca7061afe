// A file replaced whole or not at all: a failed write leaves no trace.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/AtomicFile.h"
#include "core/FileTestSupport.h"

namespace velmur::test {
namespace {

TEST(AtomicFile, AWholeWriteReplacesTheFileAndLeavesNothingBeside) {
    ScratchDirectory directory;
    const std::string name = directory.write("building.sav", "old content");
    std::string error;
    // The explicit length keeps the embedded NUL, so the writer must not stop at a zero byte.
    ASSERT_TRUE(AtomicFile::writeWhole(name, std::string("new\0content", 11), error)) << error;
    EXPECT_EQ(contentOf(name), std::string("new\0content", 11));
    // Only the target remains, so no temporary file is left beside it.
    EXPECT_EQ(directory.names(), std::vector<std::string>{"building.sav"});
}

TEST(AtomicFile, AFailedWriteLeavesTheFolderAsItWasAndSaysWhy) {
    ScratchDirectory directory;
    ASSERT_FALSE(directory.path.empty());
    directory.write("plain", "a regular file");
    // A non-empty folder sits under the target name, which the writer then cannot replace.
    ASSERT_EQ(mkdir(directory.file("taken").c_str(), 0700), 0);
    directory.write("taken/inside", "");
    // A folder takes the name "someone.sav.tmp", which the case below names the temporary name for
    // someone.sav.
    ASSERT_EQ(mkdir(directory.file("someone.sav.tmp").c_str(), 0700), 0);
    // Read-only folder; the scratch directory's destructor restores owner rights before removing
    // everything.
    ASSERT_EQ(mkdir(directory.file("locked").c_str(), 0500), 0);
    const std::string d = directory.path;
    struct Case {
        const char* name;
        std::string file;
        std::string error;
        bool asRoot;  // root writes into read-only folders: the case tells nothing then
    };
    const Case cases[] = {
        {"folder that does not exist", d + "missing/out.vox",
         "cannot write " + d + "missing/out.vox", true},
        {"under a regular file", d + "plain/out.vox", "cannot write " + d + "plain/out.vox", true},
        {"name of a folder", d + "taken", "cannot replace " + d + "taken", true},
        {"temporary name taken by a folder", d + "someone.sav", "cannot write " + d + "someone.sav",
         true},
        {"read-only folder", d + "locked/out.vox", "cannot write " + d + "locked/out.vox", false},
    };
    const std::vector<std::string> before = directory.names();
    for (const Case& c : cases) {
        // Root could still write into the read-only folder, so that case is skipped when running
        // as root.
        if (!c.asRoot && geteuid() == 0) continue;
        std::string error;
        EXPECT_FALSE(AtomicFile::writeWhole(c.file, "bytes", error)) << "case " << c.name;
        EXPECT_EQ(error, c.error) << "case " << c.name;
        // Each failure must leave the folder listing exactly as it was.
        EXPECT_EQ(directory.names(), before) << "case " << c.name;
    }
}

}  // namespace
}  // namespace velmur::test
