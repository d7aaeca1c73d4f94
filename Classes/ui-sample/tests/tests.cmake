# The UI sample run by the vorla-player program on a Data folder the data builder writes.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
add_dependencies(${VORLA_TEST_TARGET} vorla-player)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_PLAYER_PROGRAM="$<TARGET_FILE:vorla-player>")
# Its runs of the player program (two threads each) are long on a loaded machine: ctest counts
# two processors for the program's test and allows it fifteen minutes.
set(VORLA_TEST_PROPERTIES TIMEOUT 900 PROCESSORS 2)
