# The intro banner drawn on Mesa takes the UI shader and font from the built-in resources the
# data builder writes.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE vorla_data_builder)
