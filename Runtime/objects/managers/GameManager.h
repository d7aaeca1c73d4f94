// The bases of the engine-wide singletons. A GameManager is reached through its slot of
// the manager context; GlobalGameManagers come from "globalgamemanagers", LevelGameManagers
// with each scene. None has serialized fields of its own.
#pragma once

#include "Runtime/objects/BaseObject.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"

class GameManager : public Object
{
    VORLA_OBJECT_CLASS(GameManager, Object, 9)
    VORLA_DECLARE_OBJECT_TRANSFER

public:
    GameManager(MemoryLabel label, CreationMode mode) : Object(label) { (void)mode; }

    // Clears every manager-context slot that still holds this manager.
    void CleanupOnMainThread() override;

    virtual bool IsGameManager() const { return true; }
    // Networking managers disconnect and reset here when the application quits.
    virtual void ShutdownNetworking() {}
    // Networking managers do their per-frame work here.
    virtual void UpdateNetworking() {}
};

class LevelGameManager : public GameManager
{
    VORLA_OBJECT_CLASS(LevelGameManager, GameManager, 3)

public:
    LevelGameManager(MemoryLabel label, CreationMode mode) : GameManager(label, mode) {}
    // The registered class name.
    const char* GetName() const override;
};

class GlobalGameManager : public GameManager
{
    VORLA_OBJECT_CLASS(GlobalGameManager, GameManager, 6)

public:
    GlobalGameManager(MemoryLabel label, CreationMode mode) : GameManager(label, mode) {}
    // The registered class name.
    const char* GetName() const override;
};
