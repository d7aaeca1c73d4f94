# The target starts the managed domain as the render-loop test programs do.
target_sources(${VORLA_FUZZ_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/testing/ManagedTestDomain.cpp)
