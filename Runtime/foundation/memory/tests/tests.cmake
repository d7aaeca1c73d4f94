# The same program once more, after memory start-up.
add_test(NAME ${VORLA_TEST_TARGET}_started COMMAND ${VORLA_TEST_TARGET} --started --gtest_brief=1
         WORKING_DIRECTORY ${CMAKE_CURRENT_LIST_DIR})
set_tests_properties(${VORLA_TEST_TARGET}_started PROPERTIES TIMEOUT 300)
