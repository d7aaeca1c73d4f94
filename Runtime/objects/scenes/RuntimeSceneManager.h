// The runtime scene manager. One instance exists from engine start-up to shut-down
// (GetSceneManager).
#pragma once

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;
};
