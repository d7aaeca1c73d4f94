# The scene-entity test support is shared with the game-object tests.
target_sources(${VORLA_TEST_TARGET} PRIVATE ${CMAKE_CURRENT_LIST_DIR}/../../gameobject/tests/SceneTestSupport.cpp)
