# The HUD drawn on Mesa takes its program from the built-in resources the data builder writes.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
