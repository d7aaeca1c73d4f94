# The tests run vorla-player on Data folders the data builder program writes, and read the
# save files it leaves through the game's file store.
add_dependencies(${VORLA_TEST_TARGET} vorla-player vorla-data-builder)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_PLAYER_PROGRAM="$<TARGET_FILE:vorla-player>"
                                                        VORLA_DATA_BUILDER_PROGRAM="$<TARGET_FILE:vorla-data-builder>")
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
# Twenty player runs of a menu killed around its save: a test of its own (label "long"),
# which sets VORLA_LONG_PLAYER_RUNS; the program's own run passes it over.
add_test(NAME ${VORLA_TEST_TARGET}_killed_saves
         COMMAND ${VORLA_TEST_TARGET} --gtest_brief=1 --gtest_filter=KilledSaves.TheSaveReadsWholeWhereverTheRunIsKilled
         WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(${VORLA_TEST_TARGET}_killed_saves PROPERTIES TIMEOUT 900 PROCESSORS 2 LABELS long
                     ENVIRONMENT VORLA_LONG_PLAYER_RUNS=1)
# Stage 1's playthrough to its results, then its saved best: also a test of its own.
add_test(NAME ${VORLA_TEST_TARGET}_results_best
         COMMAND ${VORLA_TEST_TARGET} --gtest_brief=1 --gtest_filter=KilledSaves.TheResultsSaveTheRunsBestForItsStageAndMode
         WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(${VORLA_TEST_TARGET}_results_best PROPERTIES TIMEOUT 900 PROCESSORS 2 LABELS long
                     ENVIRONMENT VORLA_LONG_PLAYER_RUNS=1)
# Its runs of the player program (two threads each) are long on a loaded machine: ctest counts
# two processors for the program's test and allows it fifteen minutes.
set(VORLA_TEST_PROPERTIES TIMEOUT 900 PROCESSORS 2)
