# The target starts the managed domain as the render-loop test programs do, and the local
# web server of the web-request tests (TLS through OpenSSL).
target_sources(${VORLA_FUZZ_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/Runtime/testing/ManagedTestDomain.cpp
                                            ${PROJECT_SOURCE_DIR}/Runtime/testing/LocalWebServer.cpp)
target_link_libraries(${VORLA_FUZZ_TARGET} PRIVATE OpenSSL::SSL OpenSSL::Crypto)
