# File and line of stack frames from the build's line tables (elfutils' libdw).
find_library(VORLA_LIBDW dw REQUIRED)
target_link_libraries(${VORLA_TARGET} PUBLIC ${VORLA_LIBDW})
