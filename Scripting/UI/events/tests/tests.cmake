# The physics raycaster tests' concrete colliders (the engine registers none of them).
target_sources(${VORLA_TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/physics/tests/PhysicsTestClasses.cpp)
