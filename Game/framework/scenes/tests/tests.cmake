# The share test's fixture runs the OpenGL ES device with the sample's built-in assets at hand.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
