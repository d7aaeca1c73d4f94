// Game.InGame.InGameSystem: the static slots through which play-time objects reach the
// in-game control and managers.
// Slots only; include what you call: this header declares the slots' types and includes none
// of them, so that every play folder can reach the hub without the whole game's headers.
#pragma once

#include "Platform/tarnic/TarnicObject.h"

namespace Game {
class Actor;
template <class T> class ObjectPool;
} // namespace Game

namespace Game::InGame {

class CollisionSystem;
class DialoguePlayer;
class InGameControl;
class InGameHud;
class PlayerManager;
class StageEnvironment;

class InGameSystem final : public System::Object
{
    TARNIC_CLASS(InGameSystem, System::Object)

    struct Statics
    {
        Ref<InGameControl> control;           // slot 1
        Ref<CollisionSystem> collisionSystem; // slot 4
        Ref<PlayerManager> playerManager;     // slot 5
        Ref<ObjectPool<Actor>> bulletPool;    // slot 8: bullets and shots (Game/InGame/system/ProjectileStart.h)
        Ref<ObjectPool<Actor>> displayPool;   // slot 11: its row 6 polls touches while time stands still
        Ref<InGameHud> hud;                   // slot 12
        // Slots 6 and 13: the stage environment and the dialogue player.
        Ref<StageEnvironment> stageEnvironment;
        Ref<DialoguePlayer> dialogue;
        bool initialized;
    };
    static Statics& GetStatics();

    // The boot marks the in-game system ready once; the root manager's Terminate clears it.
    static void Initialize();
    static void Shutdown();
    static bool IsInitialized();
};

} // namespace Game::InGame
