# The LZMA SDK encoder, compiled from the installed lzma-dev sources as the decoder is
# (single-threaded). The archive writer encodes with it; tests and benchmarks make LZMA
# data with it. A static library, so nothing is linked into a program that does not
# call it.
if(NOT TARGET vorla_lzmaenc)
    add_library(vorla_lzmaenc STATIC ${VORLA_LZMA_SDK_DIR}/LzmaEnc.c ${VORLA_LZMA_SDK_DIR}/LzFind.c)
    target_link_libraries(vorla_lzmaenc PUBLIC vorla::lzmadec)
    set_target_properties(vorla_lzmaenc PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_compile_options(vorla_lzmaenc PRIVATE -w)
endif()
target_link_libraries(${VORLA_TARGET} PUBLIC vorla_lzmaenc)
