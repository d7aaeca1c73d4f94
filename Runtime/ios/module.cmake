# Digests through OpenSSL.
target_link_libraries(${VORLA_TARGET} PUBLIC OpenSSL::Crypto)
target_link_libraries(${VORLA_TARGET} PUBLIC vorla::sdl2)
