#include "Runtime/objects/scenes/RuntimeSceneManager.h"

RuntimeSceneManager::RuntimeSceneManager() = default;

RuntimeSceneManager::~RuntimeSceneManager() = default;
