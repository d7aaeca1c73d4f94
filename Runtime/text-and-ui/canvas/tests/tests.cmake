# The Mesa tests draw with the built-in UI shaders the data builder writes.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
