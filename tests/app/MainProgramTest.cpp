#include <gtest/gtest.h>

#include <cstdio>
#include <string>

// The program is started as a user would start it; until the editor exists it only greets.
TEST(MainProgram, PrintsGreetingAndExitsCleanly) {
    FILE* pipe = popen(VELMUR_ADDSHAPE_PATH " 2>&1", "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char chunk[256];
    while (size_t n = fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, n);
    int status = pclose(pipe);
    EXPECT_EQ(output, "Add shape Application\n");
    EXPECT_EQ(status, 0);
}
