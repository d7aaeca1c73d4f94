# The seeds are made from the game's content by the data builder's content reader; the game
# manager's states are the test faders and the window the test window's objects.
target_link_libraries(${VORLA_FUZZ_TARGET} PRIVATE vorla_data_builder)
target_sources(${VORLA_FUZZ_TARGET} PRIVATE ${PROJECT_SOURCE_DIR}/Game/testing/TestFader.cpp
                                            ${PROJECT_SOURCE_DIR}/Game/testing/TestPanelDecoration.cpp)
