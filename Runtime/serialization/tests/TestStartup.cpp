// What the serialization tests use, started as the engine does: the start-up callbacks
// (converter and rename tables), the object model with the test class, and the 75
// converters.
#include "Runtime/serialization/tests/SerializationTestSupport.h"
#include "Runtime/serialization/transfer/CheckedReadTransfer.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int RegisterConverters(int, char**)
{
    RegisterAllConverters();
    return -1;
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .registerClasses = &RegisterSerializationTestClasses,
                    .afterStart = &RegisterConverters,
                    .beforeCleanup = &ClearAllConverters});
