# The title's fixture runs the OpenGL ES device with the built-in assets the data builder writes.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
# The program tests run vorla-player on a Data folder the data builder program writes.
add_dependencies(${VORLA_TEST_TARGET} vorla-player vorla-data-builder)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_PLAYER_PROGRAM="$<TARGET_FILE:vorla-player>"
                                                        VORLA_DATA_BUILDER_PROGRAM="$<TARGET_FILE:vorla-data-builder>")
# Its runs of the player program (two threads each) are long on a loaded machine: ctest counts
# two processors for the program's test and allows it fifteen minutes.
set(VORLA_TEST_PROPERTIES TIMEOUT 900 PROCESSORS 2)
