// Game.InGame.Player, the least of the player craft that the player manager drives: state
// flags (32 out of play, 16 with 32 not to be targeted, 64 hidden), the finger its drag
// follows, the four touch handlers, the special attack, the gun switch, bank and angle,
// entering play under control or automatic movement, and the movement routine's update.
#pragma once

#include <cstdint>

#include "Game/InGame/collision/ICollisionOwner.h"
#include "Game/framework/actors/Actor.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace Game::InGame {

class Player : public Actor, public virtual ICollisionOwner
{
    TARNIC_CLASS_WITH_CTORS(Player, Actor)

    static constexpr int32_t kOutOfPlay = 32;
    static constexpr int32_t kHidden = 64;

    Player();

    void OnInit() override {}
    void OnRelease() override {}
    void OnActivate(int32_t order) override;
    void OnDeactivate() override;
    // The craft stays in play until it is out of play.
    bool OnUpdate(int32_t index, float dt) override;

    // The collision-owner operations over the state flags.
    ObjectId get_OwnerId() override { return m_Id; }
    int32_t get_HitPoints() override { return m_HitPoints; }
    int32_t get_ContactDamage() override { return m_ContactDamage; }
    VorlaEngine::Vector3 GetPosition() override { return m_Position; }
    bool HasFlag(int32_t mask) override { return (m_StateFlags & mask) > 0; }
    void SetFlag(int32_t mask) override { m_StateFlags |= mask; }
    void ClearFlag(int32_t mask) override { m_StateFlags &= ~mask; }
    void SetFlagTo(int32_t mask, bool on) override { on ? SetFlag(mask) : ClearFlag(mask); }
    void ClearFlags() override { m_StateFlags = 0; }
    int32_t GetFingerId() const { return m_FingerId; }
    // Tells the game's player listeners that this craft is in play (counted here).
    void NotifyListeners() { ++m_Notifications; }

    void OnTouchBegan(int32_t fingerId, VorlaEngine::Vector2 position);
    void OnTouchHeld(int32_t fingerId, VorlaEngine::Vector2 position);
    void OnTouchMoved(int32_t fingerId, VorlaEngine::Vector2 position);
    // True when it released the followed finger.
    bool OnTouchEnded(int32_t fingerId);
    bool TriggerSpecial(bool forced);
    void SetFiring(bool firing) { m_Firing = firing; }
    void SetBank(int32_t bank) { m_Bank = bank; }
    void SetAngle(float degrees);
    void StartControl(float x, float y, float z);
    void StartAutoMove(float x, float y, float z, float speed);
    // The active movement routine: toward the target, at once under control, at the
    // automatic speed otherwise.
    void UpdateMovement(float dt);

    int32_t m_StateFlags;
    int32_t m_FingerId;
    VorlaEngine::Vector3 m_ViewportPosition;
    VorlaEngine::Vector2 m_TouchPosition;
    VorlaEngine::Vector3 m_Target;
    float m_UnitsPerPixel;
    float m_AutoSpeed;
    bool m_Controlled;
    bool m_Firing;
    bool m_FireOption; // keeps the gun on when the finger lifts
    bool m_SpecialEnabled;
    int32_t m_SpecialStock;
    int32_t m_Specials; // special attacks started
    int32_t m_Bank;
    float m_Angle;
    int32_t m_Notifications;
    int32_t m_HitPoints;
    int32_t m_ContactDamage;
};

} // namespace Game::InGame
