# The Mesa tests load the built-in screen-space shadows shader the data builder writes.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
