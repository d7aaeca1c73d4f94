// The engine and a managed domain as the player starts them: the event system runs in the
// player loop's script update; the physics raycasters cast against the tests' box colliders.
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/physics/tests/PhysicsTestClasses.h"
#include "Runtime/testing/ManagedTestDomain.h"
#include "Runtime/testing/TestProgram.h"

namespace {
int StartDomain(int, char**)
{
    return StartManagedTestDomainForTests("vorla-ui-events-tests");
}

void RegisterTestClasses()
{
    RegisterClassID(TestBoxCollider::kClassID, &TestBoxCollider::RegisterTypeOnce, nullptr, nullptr, nullptr);
}
} // namespace

VORLA_TEST_PROGRAM({.startup = TestStartup::kEngine,
                    .registerClasses = &RegisterTestClasses,
                    .afterStart = &StartDomain,
                    .beforeCleanup = &RemoveManagedTestDomainFolder});
