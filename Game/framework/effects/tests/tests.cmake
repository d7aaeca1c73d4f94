# The effects draw through the effect shaders the data builder writes.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
