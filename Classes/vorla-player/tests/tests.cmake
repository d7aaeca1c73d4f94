# The tests run the vorla-player program on Data folders they write with the data builder.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
add_dependencies(${VORLA_TEST_TARGET} vorla-player)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_PLAYER_PROGRAM="$<TARGET_FILE:vorla-player>")
# The in-game stage runs start from a Data folder the data builder program writes.
add_dependencies(${VORLA_TEST_TARGET} vorla-data-builder)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_DATA_BUILDER_PROGRAM="$<TARGET_FILE:vorla-data-builder>")
