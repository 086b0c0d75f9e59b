// The installer's flows leave detached workers behind, as the program does; like the program, the
// test process ends without running static destructors under them.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

extern "C" void __lsan_do_leak_check() __attribute__((weak));

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (__lsan_do_leak_check)
        __lsan_do_leak_check();
    std::fflush(nullptr);
    std::_Exit(result);
}
