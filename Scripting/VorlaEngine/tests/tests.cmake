# The release preset builds without debug information, so stack frames there carry no
# file or line; the tests check locations only where the build has line tables.
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_LINE_TABLES=$<NOT:$<CONFIG:Release>>)
# The physics tests' concrete colliders (the engine registers none of them).
target_sources(${VORLA_TEST_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/physics/tests/PhysicsTestClasses.cpp)
