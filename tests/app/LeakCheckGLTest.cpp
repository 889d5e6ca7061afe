// The sanitizer build's leak check once the application has ended GLFW: the GL driver's own
// allocations stay named (and suppressed as the driver's), and a leak of ours is still caught.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/StartedApplication.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace velmur::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
// The leaked block's address, inverted so that the leak checker finds no pointer to it.
std::uintptr_t hiddenBlock = 0;

__attribute__((noinline)) void leakOnPurpose() {
    hiddenBlock = ~reinterpret_cast<std::uintptr_t>(new int[7]{});
}
#endif

TEST(LeakCheck, AfterTheApplicationEndsOnlyOurOwnLeakIsReported) {
#if !defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the leak checker is part of the sanitizer build only";
#else
    {
        ApplicationRun<> run;
        ASSERT_TRUE(run.start(nullptr));
        ASSERT_TRUE(run.release()) << "release ends GLFW";
    }
    leakOnPurpose();
    std::string report;
    int found = 0;
    {
        StdoutCapture errors(2);
        found = __lsan_do_recoverable_leak_check();
        report = errors.str();
    }
    EXPECT_NE(found, 0) << report;
    EXPECT_NE(report.find("Direct leak of 28 byte(s) in 1 object(s)"), std::string::npos) << report;
    EXPECT_NE(report.find("leakOnPurpose"), std::string::npos) << report;

    delete[] reinterpret_cast<int*>(~hiddenBlock);
    StdoutCapture errors(2);
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "nothing else leaks: " << errors.str();
#endif
}

}  // namespace
}  // namespace velmur::test
