// A global manager that counts the networking calls of the player loop.
#pragma once

#include "Runtime/objects/managers/GameManager.h"

class TestNetworkManager : public GlobalGameManager
{
    VORLA_OBJECT_CLASS(TestNetworkManager, GlobalGameManager, 10)

public:
    TestNetworkManager(MemoryLabel label, CreationMode mode) : GlobalGameManager(label, mode) {}
    void UpdateNetworking() override { ++updates; }
    void ShutdownNetworking() override { ++shutdowns; }

    int updates = 0;
    int shutdowns = 0;
};
