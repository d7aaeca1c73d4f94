# Digests through OpenSSL.
target_link_libraries(${VORLA_TARGET} PUBLIC OpenSSL::Crypto)
