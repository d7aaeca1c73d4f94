# The fixture runs the OpenGL ES device with the built-in assets the data builder writes.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
