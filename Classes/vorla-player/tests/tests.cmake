# The tests run the vorla-player program on Data folders they write with the data builder.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
add_dependencies(${VORLA_TEST_TARGET} vorla-player)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_PLAYER_PROGRAM="$<TARGET_FILE:vorla-player>")
# The in-game stage runs start from a Data folder the data builder program writes.
add_dependencies(${VORLA_TEST_TARGET} vorla-data-builder)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_DATA_BUILDER_PROGRAM="$<TARGET_FILE:vorla-data-builder>")
# Stage 1's recorded playthrough takes about a minute: its own test, so the program's run stays short.
add_test(NAME ${VORLA_TEST_TARGET}_stage_one
         COMMAND ${VORLA_TEST_TARGET} --gtest_brief=1 --gtest_filter=PlayerProgramTest.TheStageOnePlaythroughReplaysFrameForFrameIntoStageTwo
         WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(${VORLA_TEST_TARGET}_stage_one PROPERTIES TIMEOUT 600 LABELS long ENVIRONMENT VORLA_LONG_PLAYER_RUNS=1)
