# The GUI draws through the clip shaders the data builder writes.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
