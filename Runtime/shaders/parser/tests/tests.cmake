# The scanner tests compare with the generated grammar's token codes.
target_include_directories(${VORLA_TEST_TARGET} PRIVATE ${CMAKE_BINARY_DIR}/generated/shaders/parser)
