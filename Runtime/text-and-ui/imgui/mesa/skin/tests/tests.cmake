# The built-in skin and the clip shaders come from the data builder's default resources.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
