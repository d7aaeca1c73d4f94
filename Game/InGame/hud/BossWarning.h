// Game.InGame.BossWarning: display-pool row 1, the full-screen warning that announces a
// boss. At activation the music fades out and cue 108 plays; two bands open from the centre
// line with a sign between them, patterned strips scroll along them, a caption blinks four
// times, the bands close, and then the current stage's boss is spawned from the enemy pool
// at the stage's entry position (none when that boss is already active). Runs on the time
// the display pool is ticked with and stands still while the game is paused: 4.45 s of
// unpaused time. Its spawners tick it once at once by the time since their trigger; a long
// update crosses phases, each phase's end values applied in order. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {
class MaterialPropertyBlock;
class Renderer;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class BossWarning final : public Actor
{
    TARNIC_CLASS_WITH_CTORS(BossWarning, Actor)

    static constexpr const char* kPatternColorProperty = "_Color";
    static constexpr int32_t kCue = 108;
    static constexpr int32_t kCueChannel = 5;
    static constexpr float kMusicFade = 2.0f;
    static constexpr float kBandOpen = 89.0f;
    static constexpr float kStripLoop = 173.0f;
    static constexpr float kStripSpeed = 108.0f;
    static constexpr float kPieceLoop = 128.0f;

    struct Statics
    {
        VorlaEngine::Color blinkColor;
        Ref<Array<int32_t>> stageEntries;                // stage - 1 to the boss table's entry
        Ref<Array<VorlaEngine::Vector3>> entryPositions; // per stage
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    BossWarning();

    void OnInit() override;
    void OnRelease() override {}
    void OnActivate(int32_t order) override;
    void OnDeactivate() override {}
    bool OnUpdate(int32_t index, float dt) override;

    // Prefab fields.
    Ref<VorlaEngine::Transform> root;
    Ref<VorlaEngine::Transform> bandUpper;
    Ref<VorlaEngine::Transform> bandLower;
    Ref<VorlaEngine::Transform> centerSign;
    Ref<VorlaEngine::Transform> stripUpper;
    Ref<VorlaEngine::Transform> stripLower;
    Ref<VorlaEngine::SpriteRenderer> captionA;
    Ref<VorlaEngine::SpriteRenderer> captionB;
    Ref<VorlaEngine::SpriteRenderer> blinkSign;
    // Filled at set-up.
    int32_t colorId;
    Ref<VorlaEngine::MaterialPropertyBlock> block;
    Ref<Array<Ref<VorlaEngine::Renderer>>> patternRenderers;
    Ref<Array<Ref<VorlaEngine::Transform>>> patternPieces;
    Ref<Array<float>> pieceHeights;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> upperSprites;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> lowerSprites;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> stripUpperSprites;
    Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> stripLowerSprites;
    Ref<VorlaEngine::SpriteRenderer> signSprite;
    // State.
    int32_t phase; // 0, 1, 3, 4
    float timer;
    float scroll;
    float scrollSpeed;
    float pieceScrollA;
    float pieceScrollB;
    float pieceSpeed;
    VorlaEngine::Vector3 upperPos;
    VorlaEngine::Vector3 lowerPos;
    VorlaEngine::Vector3 bandScale;
    VorlaEngine::Vector3 signScale;

private:
    void SetBlockColor(VorlaEngine::Color c);
    void SetBandY(float y);
    void SetSignScaleY(float y);
    void SetBandScaleX(float x);
    void Scroll(float dt);
    void BringInBoss();
};

} // namespace Game::InGame
