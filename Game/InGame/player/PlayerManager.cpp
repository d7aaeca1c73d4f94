#include "Game/InGame/player/PlayerManager.h"

#include "Game/InGame/collision/HitBoxSet.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/hud/InGameHud.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/actors/ObjectPool.h"
#include "Game/framework/data/DataAsset.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace Game::InGame {

using VorlaEngine::Touch;
using VorlaEngine::TouchPhase;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;

PlayerManager::PlayerManager()
{
    m_SlotActive = Array<bool>::New(1);
    m_Crafts = Array<Ref<Player>>::New(2);
    m_CurrentPlayers = Array<Ref<Player>>::New(1);
    m_TouchBuffer = Array<Touch>::New(kTouchLimit);
}

void PlayerManager::LoadCrafts(Ref<SaveData> saveData)
{
    Ref<DataAsset> definition = VorlaEngine::Resources::Load<DataAsset>(tarnic_string_new(kCraftDefinitionPath));
    if (!VorlaEngine::Object::op_Implicit(definition)) {
        VorlaEngine::Debug::LogError(tarnic_string_new("PlayerManager: the craft definition could not be loaded"));
        m_SaveData = saveData;
        return;
    }
    LoadCraftsFrom(definition, saveData);
}

void PlayerManager::LoadCraftsFrom(Ref<DataAsset> definition, Ref<SaveData> saveData)
{
    for (int32_t i = 0; i < 2; ++i) {
        if (i >= definition->GetLength()) {
            VorlaEngine::Debug::LogError(
                tarnic_string_new("PlayerManager: the craft definition has fewer than 2 crafts"));
            break;
        }
        Ref<VorlaEngine::GameObject> made =
            TarnicCast<VorlaEngine::GameObject>(VorlaEngine::Object::Instantiate(definition->GetObject(i)).Get());
        VorlaEngine::Object::DontDestroyOnLoad(made);
        Ref<Player> craft = made->GetComponent<Player>();
        m_Crafts[i] = craft;
        if (VorlaEngine::Object::op_Implicit(craft))
            craft->Init(ObjectId::FromRaw(ObjectId::MakeKind(kCraftKind) | ObjectId::MakeSubKind(i)));
        // The craft plays every stage: its hit marker, a scene root while it flies, stays too.
        if (VorlaEngine::Object::op_Implicit(craft) && VorlaEngine::Object::op_Implicit(craft->hitBoxes))
            craft->hitBoxes->KeepMarkerAcrossScenes();
    }
    m_SaveData = saveData;
}

void PlayerManager::UnloadCrafts()
{
    // Both crafts are kept across scenes: release them and destroy their whole objects, or
    // they would outlive the in-game system.
    for (int32_t i = 0; i < 2; ++i) {
        Ref<Player> craft = m_Crafts[i];
        if (!VorlaEngine::Object::op_Implicit(craft))
            continue;
        craft->Release();
        VorlaEngine::Object::DestroyImmediate(craft->get_gameObject());
    }
    m_Crafts = Array<Ref<Player>>::New(2);
    m_SaveData = nullptr;
}

void PlayerManager::SpawnPlayer()
{
    m_ActiveCount = 0;
    const int32_t choice = m_SaveData ? m_SaveData->selection : 2;
    Ref<Player> craft = choice == 0 || choice == 1 ? m_Crafts[choice] : nullptr;
    // Choice 2 is a stage without a player; an unknown choice or a missing craft too.
    if (!VorlaEngine::Object::op_Implicit(craft)) {
        m_SlotActive[0] = false;
        m_CurrentPlayers[0] = nullptr;
        return;
    }
    m_SlotActive[0] = true;
    m_CurrentPlayers[0] = craft;
    craft->m_Id.SetIndex(0);
    const Vector3 start = DirectionTable::GetStatics().playerStart;
    craft->Activate(0, start.x, start.y, start.z);
    craft->NotifyListeners();
    m_ActiveCount += 1;
}

void PlayerManager::Reset()
{
    m_ActiveCount = 0;
    if (!m_SlotActive[0])
        return;
    m_SlotActive[0] = false;
    // At teardown the craft may already be destroyed with its scene: nothing to switch off.
    if (!m_CurrentPlayers[0]->CheckGone())
        m_CurrentPlayers[0]->Deactivate();
    m_CurrentPlayers[0] = nullptr;
}

void PlayerManager::Update(float dt)
{
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (m_ActiveCount <= 0) {
        if (control)
            control->UpdateCamera(m_CameraOffset);
        return;
    }
    UpdateTouch(dt);
    Ref<Player> craft = m_CurrentPlayers[0];
    if (craft)
        m_CameraOffset =
            static_cast<float>(static_cast<double>(craft->viewportPos.x) * 274.2857142857143 - 137.14285714285714);
    if (control)
        control->UpdateCamera(m_CameraOffset);
    if (!m_SlotActive[0])
        return;
    if (craft->Tick(0, dt))
        return;
    craft->Deactivate();
    m_SlotActive[0] = false;
    m_ActiveCount -= 1;
}

int32_t PlayerManager::ControlOption()
{
    return m_SaveData ? m_SaveData->controlMode : 0;
}

void PlayerManager::UpdateTouch(float dt)
{
    if (dt < 1e-5f) {
        Ref<ObjectPool<Actor>> displays = InGameSystem::GetStatics().displayPool;
        if (!displays || displays->ActiveCountInRow(kDisplayRow) <= 0)
            return;
    }
    m_SpecialTapTimer = std::max(m_SpecialTapTimer - VorlaEngine::Time::get_unscaledDeltaTime(), 0.0f);
    Ref<Player> craft = Commandable();
    if (!craft)
        return;
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    const float left = control->screenMargins.x;
    const float right = control->screenMargins.y;

    m_TouchCount = 0;
    const int32_t count = VorlaEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count && m_TouchCount < kTouchLimit; ++i) {
        const Touch touch = VorlaEngine::Input::GetTouch(i);
        const bool taken = touch.m_Phase == TouchPhase::Began
                               ? touch.m_Position.x >= left && touch.m_Position.x <= right
                               : touch.m_FingerId == craft->get_FingerId();
        if (taken)
            m_TouchBuffer[m_TouchCount++] = touch;
    }
    if (m_TouchCount > 0) {
        const int32_t option = ControlOption();
        if (m_TouchCount >= 2 && option == 0 && m_ControlEnabled && m_TouchBuffer[1].m_Phase == TouchPhase::Began)
            craft->TryBomb(false);
        const Touch t = m_TouchBuffer[0];
        switch (t.m_Phase) {
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (!m_ControlEnabled)
                craft->OnTouchHeld(t.m_FingerId, t.m_Position);
            else if (VorlaEngine::Time::get_timeScale() == 0) {
                // Paused: the drag restarts from here once play resumes.
                if (t.m_Position.x >= left && t.m_Position.x <= right)
                    craft->OnTouchBegan(t.m_FingerId, t.m_Position);
            } else {
                craft->OnTouchMoved(t.m_FingerId, t.m_Position);
            }
            break;
        case TouchPhase::Ended:
        case TouchPhase::Canceled:
            if (craft->OnTouchEnded(t.m_FingerId) && m_ControlEnabled) {
                if (option == 2)
                    craft->TryBomb(false);
                else if (option == 1)
                    m_SpecialTapTimer = kDoubleTapWindow;
            }
            break;
        case TouchPhase::Began:
            if (m_ControlEnabled) {
                craft->OnTouchBegan(t.m_FingerId, t.m_Position);
                if (option == 1 && m_SpecialTapTimer > 0 && m_SlotActive[0])
                    craft->TryBomb(false);
            }
            break;
        }
    }
    craft->CallStateHandler(dt);
}

Ref<Player> PlayerManager::Commandable()
{
    if (!m_SlotActive[0])
        return nullptr;
    Ref<Player> craft = m_CurrentPlayers[0];
    return craft && !craft->HasFlag(Player::kOutOfPlay) ? craft : nullptr;
}

void PlayerManager::SetMode(bool fire)
{
    m_FireEnabled = fire;
    if (Ref<InGameHud> hud = InGameSystem::GetStatics().hud)
        hud->SetStateFlag(fire, 4);
    if (Ref<Player> craft = Commandable())
        craft->SetFiring(fire);
}

void PlayerManager::ApplyFireMode()
{
    if (Ref<Player> craft = Commandable())
        craft->SetFiring(m_FireEnabled);
}

void PlayerManager::SetPlayerModeAtCurrent(bool enabled)
{
    m_ControlEnabled = enabled;
    Ref<Player> craft = Commandable();
    if (!craft)
        return;
    const Vector3 local = craft->m_LocalPosition;
    if (enabled)
        craft->MoveTo(local.x, local.y, local.z);
    else
        craft->MoveScripted(local.x, local.y, local.z, 1);
}

void PlayerManager::SetPlayerMode(bool enabled, float x, float y, float z, float speed)
{
    m_ControlEnabled = enabled;
    Ref<Player> craft = Commandable();
    if (!craft)
        return;
    if (enabled)
        craft->MoveTo(x, y, z);
    else
        craft->MoveScripted(x, y, z, speed);
}

void PlayerManager::SetPlayerBank(int32_t index)
{
    if (Ref<Player> craft = Commandable())
        craft->SetBank(index);
}

void PlayerManager::SetAngle(float degrees)
{
    if (Ref<Player> craft = Commandable())
        craft->SetRoll(degrees);
}

bool PlayerManager::IsPlayerAlive()
{
    return static_cast<bool>(Commandable());
}

bool PlayerManager::IsPlayerUnavailable(int32_t slot)
{
    if (slot != 0 || !m_SlotActive[0])
        return false;
    return m_CurrentPlayers[0]->HasFlag(Player::kOutOfPlay | Player::kHidden);
}

bool PlayerManager::TryGetPlayer(int32_t slot, Ref<Player>& player)
{
    player = nullptr;
    if (slot != 0 || !m_SlotActive[0])
        return false;
    player = m_CurrentPlayers[0];
    return !player->HasFlag(Player::kOutOfPlay);
}

Ref<Player> PlayerManager::Targetable(bool checkHidden)
{
    if (!m_SlotActive[0])
        return nullptr;
    Ref<Player> craft = m_CurrentPlayers[0];
    if (!craft || craft->HasFlag(48) || (checkHidden && craft->HasFlag(Player::kHidden)))
        return nullptr;
    return craft;
}

bool PlayerManager::TryGetPlayerPosition(int32_t slot, Vector3& position, bool checkHidden)
{
    Ref<Player> craft = slot == 0 ? Targetable(checkHidden) : nullptr;
    position = craft ? craft->GetPosition() : DefaultPlayerPosition();
    return static_cast<bool>(craft);
}

bool PlayerManager::TryGetPlayerScrolledPosition(int32_t slot, Vector3& position, bool checkHidden)
{
    const bool found = TryGetPlayerPosition(slot, position, checkHidden);
    if (found)
        if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
            position.x += control->viewOffset.x;
    return found;
}

bool PlayerManager::TryGetPlayerFieldPosition(int32_t slot, Vector3& position, bool checkHidden)
{
    Ref<Player> craft = slot == 0 ? Targetable(checkHidden) : nullptr;
    position = craft ? craft->GetFieldPosition() : DefaultPlayerPosition();
    return static_cast<bool>(craft);
}

bool PlayerManager::TryGetNearestPlayerPosition(Vector3& position, bool checkHidden, float, float, float)
{
    return TryGetPlayerPosition(0, position, checkHidden);
}

bool PlayerManager::TryGetPlayerNear(Ref<Player>& player, bool checkHidden, float, float, float)
{
    player = Targetable(checkHidden);
    return static_cast<bool>(player);
}

bool PlayerManager::TryGetPlayerIndex(int32_t& index, bool checkHidden, float, float, float)
{
    index = Targetable(checkHidden) ? 0 : -1;
    return index >= 0;
}

bool PlayerManager::TryGetDirectionToPlayer(Vector3& direction, bool checkHidden, float x, float y, float z)
{
    Ref<Player> craft = Targetable(checkHidden);
    if (!craft) {
        direction = DefaultAimDirection();
        return false;
    }
    MathUtil::DirectionTo(Vector3(x, y, z), craft->GetFieldPosition(), direction);
    return true;
}

} // namespace Game::InGame

using Game::InGame::PlayerManager;

TARNIC_DEFINE_CLASS(Game::InGame::PlayerManager, "Game.InGame", "PlayerManager", [](TarnicClassBuilder& b) {
    b.Field("SlotActive", &PlayerManager::m_SlotActive);
    b.Field("Crafts", &PlayerManager::m_Crafts);
    b.Field("CurrentPlayers", &PlayerManager::m_CurrentPlayers);
    b.Field("SaveData", &PlayerManager::m_SaveData);
    b.Field("SpecialTapTimer", &PlayerManager::m_SpecialTapTimer);
    b.Field("ControlEnabled", &PlayerManager::m_ControlEnabled);
    b.Field("FireEnabled", &PlayerManager::m_FireEnabled);
    b.Field("Boosting", &PlayerManager::m_Boosting);
    b.Field("ActiveCount", &PlayerManager::m_ActiveCount);
    b.Field("CameraOffset", &PlayerManager::m_CameraOffset);
    b.Field("TouchBuffer", &PlayerManager::m_TouchBuffer);
    b.Field("TouchCount", &PlayerManager::m_TouchCount);
    TarnicAddConstructor<PlayerManager>(b);
    TARNIC_METHOD(b, PlayerManager, LoadCrafts);
    TARNIC_METHOD(b, PlayerManager, UnloadCrafts);
    TARNIC_METHOD(b, PlayerManager, SpawnPlayer);
    TARNIC_METHOD(b, PlayerManager, Reset);
    TARNIC_METHOD(b, PlayerManager, SetMode);
    TARNIC_METHOD(b, PlayerManager, ApplyFireMode);
    TARNIC_METHOD(b, PlayerManager, SetPlayerModeAtCurrent);
    TARNIC_METHOD(b, PlayerManager, SetPlayerMode);
    TARNIC_METHOD(b, PlayerManager, SetPlayerBank);
    TARNIC_METHOD(b, PlayerManager, SetAngle);
    TARNIC_METHOD(b, PlayerManager, HasActivePlayer);
    TARNIC_METHOD(b, PlayerManager, GetFireMode);
    TARNIC_METHOD(b, PlayerManager, IsPlayerAlive);
    TARNIC_METHOD(b, PlayerManager, IsPlayerUnavailable);
})
