# The tests write the sample audio data with the data builder's writer.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
