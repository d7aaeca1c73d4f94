# The UI sample run by the vorla-player program on a Data folder the data builder writes.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
add_dependencies(${VORLA_TEST_TARGET} vorla-player)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_PLAYER_PROGRAM="$<TARGET_FILE:vorla-player>")
