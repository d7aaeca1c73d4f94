# The ciphers and key derivation run over OpenSSL's libcrypto.
target_link_libraries(${VORLA_TARGET} PUBLIC OpenSSL::Crypto)
