// The object model with the physics class set-up (the kit and its scene), the test bodies
// and colliders, and message registration closed.
#include "Runtime/physics/tests/PhysicsTestSupport.h"
#include "Runtime/testing/TestProgram.h"

VORLA_TEST_PROGRAM({.startup = TestStartup::kObjectModel,
                    .finishMessages = true,
                    .registerClasses = &RegisterPhysicsTestClasses});
