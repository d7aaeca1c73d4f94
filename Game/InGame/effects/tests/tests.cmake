# The explosion on Mesa draws with the data builder's art and its ring shader.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
