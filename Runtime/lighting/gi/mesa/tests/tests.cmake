# The tests write the sample box GI system with the data builder.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
