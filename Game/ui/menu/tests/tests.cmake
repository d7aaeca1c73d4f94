# The program tests run vorla-player on the default Data folder the
# data builder program writes (the menu tests write the save it reads).
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
add_dependencies(${VORLA_TEST_TARGET} vorla-player vorla-data-builder)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_PLAYER_PROGRAM="$<TARGET_FILE:vorla-player>"
                                                        VORLA_DATA_BUILDER_PROGRAM="$<TARGET_FILE:vorla-data-builder>")
# Its runs of the player program (two threads each) are long on a loaded machine: ctest counts
# two processors for the program's test and allows it fifteen minutes.
set(VORLA_TEST_PROPERTIES TIMEOUT 900 PROCESSORS 2)
