# The tests write the sample audio data and the built-in resources with the data builder.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
