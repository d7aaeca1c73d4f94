# The tests run the vorla-player program on Data folders they write with the data builder.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
add_dependencies(${VORLA_TEST_TARGET} vorla-player)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_PLAYER_PROGRAM="$<TARGET_FILE:vorla-player>")
# The in-game stage runs start from a Data folder the data builder program writes.
add_dependencies(${VORLA_TEST_TARGET} vorla-data-builder)
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_DATA_BUILDER_PROGRAM="$<TARGET_FILE:vorla-data-builder>")
# Stage 1's recorded playthrough and the records page after it take a few minutes: its own test,
# so the program's run stays short.
add_test(NAME ${VORLA_TEST_TARGET}_stage_one
         COMMAND ${VORLA_TEST_TARGET} --gtest_brief=1 --gtest_filter=PlayerProgramTest.TheStageOnePlaythroughReplaysFrameForFrameIntoStageTwo
         WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(${VORLA_TEST_TARGET}_stage_one PROPERTIES TIMEOUT 900 PROCESSORS 2 LABELS long ENVIRONMENT VORLA_LONG_PLAYER_RUNS=1)
# Stage 3's set piece, captured twice during its rise (InGameStageTests.cpp): two runs of a few
# minutes each, so they too are a test of their own.
add_test(NAME ${VORLA_TEST_TARGET}_set_piece
         COMMAND ${VORLA_TEST_TARGET} --gtest_brief=1 --gtest_filter=PlayerProgramTest.StageThreesSetPiece*
         WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(${VORLA_TEST_TARGET}_set_piece PROPERTIES TIMEOUT 900 PROCESSORS 2 LABELS long ENVIRONMENT VORLA_LONG_PLAYER_RUNS=1)
# The recorded playthroughs from the title and of stages 2 to 5 (PlaythroughTests.cpp): each
# replays to its mid-stage boss's arrival as a test of its own, so that they run side by side.
foreach(playthrough title stage2 stage3 stage4 stage5)
    add_test(NAME ${VORLA_TEST_TARGET}_${playthrough}
             COMMAND ${VORLA_TEST_TARGET} --gtest_brief=1
                     --gtest_filter=Playthroughs/PlaythroughReplay.ReplaysWithEveryStateHashEqual/${playthrough}
             WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
    set_tests_properties(${VORLA_TEST_TARGET}_${playthrough} PROPERTIES TIMEOUT 600 PROCESSORS 2 LABELS long
                         ENVIRONMENT VORLA_PLAYTHROUGH_EXTENT=midboss)
endforeach()
# The playthrough from the title to boss F, twice headless and once in a window, side by side.
add_test(NAME ${VORLA_TEST_TARGET}_title_frames
         COMMAND ${VORLA_TEST_TARGET} --gtest_brief=1
                 --gtest_filter=PlayerProgramTest.TheReplayFromTheTitleDrawsTheSameFrameHeadlessAndInAWindow
         WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(${VORLA_TEST_TARGET}_title_frames PROPERTIES TIMEOUT 600 PROCESSORS 2 LABELS long
                     ENVIRONMENT VORLA_PLAYTHROUGH_EXTENT=midboss)
# The release build replays every playthrough whole (their end bosses' defeats, the results and
# the next stages): `ctest --test-dir build/release -L playthrough`. The default (CI) build leaves them out.
if(CMAKE_BUILD_TYPE STREQUAL "Release")
    foreach(playthrough title stage2 stage3 stage4 stage5)
        add_test(NAME ${VORLA_TEST_TARGET}_${playthrough}_whole
                 COMMAND ${VORLA_TEST_TARGET} --gtest_brief=1
                         --gtest_filter=Playthroughs/PlaythroughReplay.ReplaysWithEveryStateHashEqual/${playthrough}
                 WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
        set_tests_properties(${VORLA_TEST_TARGET}_${playthrough}_whole PROPERTIES TIMEOUT 1800 LABELS playthrough
                             ENVIRONMENT VORLA_PLAYTHROUGH_EXTENT=whole)
    endforeach()
endif()
# Its runs of the player program (two threads each) are long on a loaded machine: ctest counts
# two processors for the program's test and allows it fifteen minutes.
set(VORLA_TEST_PROPERTIES TIMEOUT 900 PROCESSORS 2)
