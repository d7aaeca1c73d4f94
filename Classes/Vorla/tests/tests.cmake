# The local web server of the connection tests speaks TLS through OpenSSL.
target_link_libraries(${VORLA_TEST_TARGET} PRIVATE OpenSSL::SSL OpenSSL::Crypto)
