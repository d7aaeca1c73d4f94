# The parts drawn on Mesa take their art and shaders from the data builder.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
