// Game.InGame.PlayerManager: owns the player craft during play. It makes the two craft
// objects once, puts the chosen one into play at a stage start, turns the frame's touches
// into the craft's drag, release and special attack, ticks it, makes the camera follow it
// sideways and answers everyone else's questions about where the player is.
#pragma once

#include <cstdint>

#include "Game/InGame/player/Player.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/input/Input.h"

namespace Game {
class DataAsset;
}

namespace Game::InGame {

class PlayerManager final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(PlayerManager, System::Object)

    static constexpr const char* kCraftDefinitionPath = "InGame/PlayerCrafts";
    static constexpr int32_t kCraftKind = 3;
    static constexpr int32_t kTouchLimit = 4;
    static constexpr float kDoubleTapWindow = 0.15f;
    static constexpr int32_t kDisplayRow = 6;

    PlayerManager();

    // Loads the craft definition from the resources and makes the crafts from it.
    void LoadCrafts(Ref<SaveData> saveData);
    // Makes craft i from the definition's prefab i (kept across scenes, inactive).
    void LoadCraftsFrom(Ref<DataAsset> definition, Ref<SaveData> saveData);
    void UnloadCrafts();
    void SpawnPlayer();
    void Reset();
    void Update(float dt);
    void UpdateTouch(float dt);

    void SetMode(bool fire);
    void ApplyFireMode();
    void SetPlayerModeAtCurrent(bool enabled);
    void SetPlayerMode(bool enabled, float x, float y, float z, float speed);
    void SetPlayerBank(int32_t index);
    void SetAngle(float degrees);

    bool HasActivePlayer() const { return m_ActiveCount > 0; }
    bool GetFireMode() const { return m_FireEnabled; }
    bool IsPlayerAlive();
    bool IsPlayerUnavailable(int32_t slot);
    bool TryGetPlayer(int32_t slot, Ref<Player>& player);
    // The craft's place on the virtual screen (640 x 1136 around the view's centre, y up), as
    // its hit boxes have it: what enemies aim at from their own screen point.
    bool TryGetPlayerPosition(int32_t slot, VorlaEngine::Vector3& position, bool checkHidden);
    // The craft's screen point moved by the view's sideways offset (the field camera follows
    // the craft): the frame bullets, shots, gun ports and colliders move in.
    bool TryGetPlayerScrolledPosition(int32_t slot, VorlaEngine::Vector3& position, bool checkHidden);
    // The craft's point of the field plane (x, 0, z): what the items of the field home on.
    bool TryGetPlayerFieldPosition(int32_t slot, VorlaEngine::Vector3& position, bool checkHidden);
    bool TryGetNearestPlayerPosition(VorlaEngine::Vector3& position, bool checkHidden, float x, float y, float z);
    bool TryGetPlayerNear(Ref<Player>& player, bool checkHidden, float x, float y, float z);
    bool TryGetPlayerIndex(int32_t& index, bool checkHidden, float x, float y, float z);
    bool TryGetDirectionToPlayer(VorlaEngine::Vector3& direction, bool checkHidden, float x, float y, float z);

    // The defaults of the position and direction queries when no player is given.
    static VorlaEngine::Vector3 DefaultPlayerPosition() { return VorlaEngine::Vector3(0, 0, -2.5f); }
    static VorlaEngine::Vector3 DefaultAimDirection() { return VorlaEngine::Vector3(0, 0, -1); }

    Ref<Array<bool>> m_SlotActive;
    Ref<Array<Ref<Player>>> m_Crafts;
    Ref<Array<Ref<Player>>> m_CurrentPlayers;
    Ref<SaveData> m_SaveData;
    float m_SpecialTapTimer;
    bool m_ControlEnabled;
    bool m_FireEnabled;
    bool m_Boosting; // a craft is in boost mode
    int32_t m_ActiveCount;
    float m_CameraOffset;
    Ref<Array<VorlaEngine::Touch>> m_TouchBuffer;
    int32_t m_TouchCount;

private:
    // The craft in slot 0 when it may take commands (in play and not out of play).
    Ref<Player> Commandable();
    // The craft in slot 0 when the position queries may give it.
    Ref<Player> Targetable(bool checkHidden);
    int32_t ControlOption();
};

} // namespace Game::InGame
