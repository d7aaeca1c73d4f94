// The runtime (start-up callbacks: the bundle manager, the class versions) and the object
// model with the bundle test classes; run with the killed-download option, the program is
// the download a test kills.
#include <cstring>

#include "Runtime/serialization/bundles/tests/BundleTestSupport.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int RunOtherMode(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], kKilledDownloadOption) == 0)
        return RunKilledDownload(argv[2]);
    return -1;
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .runtime = true,
                    .registerClasses = &RegisterBundleTestClasses,
                    .afterStart = &RunOtherMode});
