# The bombs drawn on Mesa come from the content the data builder builds, with its art and shaders.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
