# The game's fuzz targets start the game's test domain and may use the stored-asset harness.
target_sources(${VORLA_FUZZ_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/testing/ManagedTestDomain.cpp
                                            ${PROJECT_SOURCE_DIR}/Game/testing/GameTestDomain.cpp
                                            ${PROJECT_SOURCE_DIR}/Game/testing/GameFuzzing.cpp)
