# The archive writer encodes LZMA blocks and streams with the LZMA SDK encoder.
target_link_libraries(${VORLA_TARGET} PUBLIC vorla_lzmaenc)
