// Game.InGame.SpriteChanger: the explosion of destroyed enemies and parts. A flash sprite
// (one per explosion type) scales up and fades within a few frames; a ring drawn through
// the ring shader's property block then widens while its colour runs from yellow through
// red to a pale orange. Every timing and size comes from the two-column table below.
// Spawners take effect-pool prefab 0 and call SetSpriteAt at once. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector4.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class Renderer;
class Sprite;
class SpriteRenderer;
} // namespace VorlaEngine

namespace Game::InGame {

class SpriteChanger final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(SpriteChanger, Actor)

    // The ring shader's properties: x width, y radius, z colour switch; and its tint.
    static constexpr const char* kRingParamsProperty = "_VorlaRingParams";
    static constexpr const char* kRingColorProperty = "_Color";
    static constexpr int32_t kTypeCount = 2;

    // One column per explosion type.
    static constexpr float kSpriteStartScale[kTypeCount] = {3.2f, 4.0f};
    static constexpr float kSpriteEndScale[kTypeCount] = {10.0f, 4.0f};
    static constexpr float kSpriteScaleDuration[kTypeCount] = {0.066668f, 0.133336f};
    static constexpr float kSpriteLife[kTypeCount] = {0.050001f, 0.133336f};
    static constexpr float kSpriteStartAlpha[kTypeCount] = {0.8f, 0.8f};
    static constexpr float kRingDelay[kTypeCount] = {0.033334f, 0.133336f};
    static constexpr float kRingStartWidth[kTypeCount] = {14.0f, 9.0f};
    static constexpr float kRingEndWidth[kTypeCount] = {17.5f, 17.5f};
    static constexpr float kRingStartX[kTypeCount] = {0.4f, 0.3f};
    static constexpr float kRingEndX[kTypeCount] = {1.0f, 1.0f};
    static constexpr float kRingDuration[kTypeCount] = {0.200004f, 0.23333798f};
    static constexpr float kColorSplit[kTypeCount] = {0.5f, 0.5f};
    static constexpr float kZSwitch[kTypeCount] = {0.2f, 0.3f};

    static VorlaEngine::Color RingColorStart() { return VorlaEngine::Color(1, 1, 0.25f, 1); }
    static VorlaEngine::Color RingColorMid() { return VorlaEngine::Color(1, 0.2f, 0, 1); }
    static VorlaEngine::Color RingColorEnd() { return VorlaEngine::Color(1, 0.7f, 0.6f, 1); }

    SpriteChanger();
    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t listIndex) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t listIndex, float dt) override;

    // Shows the flash of explosion type 0 or 1 at size times its scale. The flash is drawn
    // in virtual-screen pixels, so it goes to ten times the actor's (x, z). Another type is
    // logged and the type the changer had is kept.
    void SetSpriteAt(int32_t explosionType, float explosionSize);

    // Fields in declaration order.
    int32_t vectorProperty;
    int32_t colorProperty;
    Ref<VorlaEngine::MaterialPropertyBlock> block;
    VorlaEngine::Vector4 ringVector;
    float size;
    Ref<VorlaEngine::Renderer> ringRenderer;      // prefab field
    Ref<Array<Ref<VorlaEngine::Sprite>>> sprites; // prefab field: one per explosion type
    float progress;
    int32_t type;
    Ref<VorlaEngine::Transform> spriteTransform;
    Ref<VorlaEngine::SpriteRenderer> spriteRenderer;
    VorlaEngine::Color spriteColor;
    bool spriteVisible;
    int32_t baseSortingOrder;
    Ref<VorlaEngine::Transform> ringTransform;
    bool ringActive;
    float ringTimer;
    // The last ring colour sent (the block cannot be read back).
    VorlaEngine::Color ringColor;

private:
    // One step of the ring by d seconds; false once it has run its duration.
    bool RingStep(float d);
};

} // namespace Game::InGame
