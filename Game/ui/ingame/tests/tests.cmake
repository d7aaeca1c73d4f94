# The settings-in-play test runs vorla-player on a stage Data folder the data builder
# program writes, with a save file this program writes through the game's file store.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
add_dependencies(${VORLA_TEST_TARGET} vorla-player vorla-data-builder)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_PLAYER_PROGRAM="$<TARGET_FILE:vorla-player>"
                                                        VORLA_DATA_BUILDER_PROGRAM="$<TARGET_FILE:vorla-data-builder>")
