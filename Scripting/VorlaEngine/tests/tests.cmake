# The release preset builds without debug information, so stack frames there carry no
# file or line; the tests check locations only where the build has line tables.
target_compile_definitions(${VORLA_TEST_TARGET} PRIVATE VORLA_LINE_TABLES=$<NOT:$<CONFIG:Release>>)
