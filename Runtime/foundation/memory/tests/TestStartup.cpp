// The memory tests run in two modes of one program, because start-up changes the
// memory manager for the rest of the process: by default before start-up (the
// fallback heap serves every label), and with --started after InitializeMemory, where
// only the MemoryStartup tests run.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int ChooseMode(int argc, char** argv)
{
    bool started = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--started") == 0)
            started = true;
    }
    std::string filter = GTEST_FLAG_GET(filter);
    if (started) {
        GTEST_FLAG_SET(filter, filter == "*" ? "MemoryStartup*" : filter);
        InitializeMemory();
    } else if (filter == "*") {
        GTEST_FLAG_SET(filter, "-MemoryStartup*");
    }
    return -1;
}
} // namespace

VORLA_TEST_PROGRAM({.beforeEngine = &ChooseMode});
