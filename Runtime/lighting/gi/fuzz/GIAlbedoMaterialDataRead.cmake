target_link_libraries(${VORLA_FUZZ_TARGET} PRIVATE vorla_data_builder)
