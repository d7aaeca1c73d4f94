# Every test, fuzz and benchmark program links the whole engine, some 300 programs per
# build: lld links one in about a quarter of the time the default linker takes, so it is
# used where it is installed.
option(VORLA_USE_LLD "Link with ld.lld when it is installed" ON)
find_program(VORLA_LLD ld.lld)
set(_vorla_lld OFF)
if(VORLA_USE_LLD AND VORLA_LLD)
    add_link_options(-fuse-ld=lld)
    set(_vorla_lld ON)
endif()
# Compressed debug sections (and, with the default linker, packed relative relocations;
# this lld marks them without the C library's version tag, so it leaves them out) keep
# those programs to about half the disk.
if(NOT CMAKE_BUILD_TYPE STREQUAL "Release")
    add_link_options(LINKER:--compress-debug-sections=zlib)
    if(NOT _vorla_lld)
        add_link_options(LINKER:-z,pack-relative-relocs)
    endif()
endif()
