# The program tests run vorla-player on the default Data folder the
# data builder program writes (the menu tests write the save it reads).
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
add_dependencies(${VORLA_TEST_TARGET} vorla-player vorla-data-builder)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_PLAYER_PROGRAM="$<TARGET_FILE:vorla-player>"
                                                        VORLA_DATA_BUILDER_PROGRAM="$<TARGET_FILE:vorla-data-builder>")
