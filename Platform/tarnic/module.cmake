# Managed objects are constructed in place over zero-filled collector memory; GCC's
# lifetime-based dead-store elimination would treat that memory (and header stores made
# before construction) as undefined. Everything that builds managed classes needs this.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${VORLA_TARGET} PUBLIC -fno-lifetime-dse)
endif()
