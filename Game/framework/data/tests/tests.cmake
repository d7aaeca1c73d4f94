# The raw sprite's scene draws with the sample level's sprite program.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
