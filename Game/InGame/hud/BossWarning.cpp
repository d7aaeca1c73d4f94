#include "Game/InGame/hud/BossWarning.h"

#include <algorithm>
#include <cmath>

#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/hud/DisplaySounds.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/app/GameManager.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/Easing.h"
#include "Game/framework/save/SaveData.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Mathf;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Vector3;

namespace {

typedef Ref<Array<Ref<SpriteRenderer>>> Sprites;

void Paint(const Sprites& sprites, Color c)
{
    for (int32_t i = 0; sprites && i < sprites->GetLength(); ++i)
        sprites[i]->set_color(c);
}

Color ClearWhite(float alpha)
{
    return Color(1, 1, 1, alpha);
}

} // namespace

BossWarning::Statics& BossWarning::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void BossWarning::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.blinkColor = Color(1, 1, 1, 1);
    s.stageEntries = Array<int32_t>::New(DirectionTable::kStageCount);
    s.entryPositions = Array<Vector3>::New(DirectionTable::kStageCount);
    // Stage 5's end boss comes in below where its stage camera waits for it (path point 8).
    const Vector3 positions[DirectionTable::kStageCount] = {Vector3(0, 0, 0), Vector3(8192, -257, 31232),
                                                            Vector3(20480, -5102, 31500), Vector3(0, 803.048f, -480),
                                                            Vector3(-100, 100, 4000)};
    for (int32_t i = 0; i < DirectionTable::kStageCount; ++i) {
        s.stageEntries[i] = i;
        s.entryPositions[i] = positions[i];
    }
}

BossWarning::BossWarning()
    : colorId(0), phase(0), timer(0), scroll(0), scrollSpeed(0), pieceScrollA(0), pieceScrollB(0), pieceSpeed(0)
{
    const GameConfig::Statics& config = GameConfig::GetStatics();
    upperPos = config.vectorZero;
    lowerPos = config.vectorZero;
    bandScale = config.vectorOne;
    signScale = config.vectorOne;
}

void BossWarning::OnInit()
{
    colorId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kPatternColorProperty));
    block = TarnicNew<VorlaEngine::MaterialPropertyBlock>();
    block->SetColor(colorId, ClearWhite(0));
    patternRenderers = root->GetComponentsInChildren<VorlaEngine::Renderer>(true);
    const int32_t count = patternRenderers->GetLength();
    patternPieces = Array<Ref<VorlaEngine::Transform>>::New(count);
    pieceHeights = Array<float>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        patternRenderers[i]->SetPropertyBlock(block);
        patternPieces[i] = patternRenderers[i]->get_transform();
        pieceHeights[i] = patternPieces[i]->get_localPosition().y;
    }
    upperSprites = bandUpper->GetComponentsInChildren<SpriteRenderer>(true);
    lowerSprites = bandLower->GetComponentsInChildren<SpriteRenderer>(true);
    stripUpperSprites = stripUpper->GetComponentsInChildren<SpriteRenderer>(true);
    stripLowerSprites = stripLower->GetComponentsInChildren<SpriteRenderer>(true);
    signSprite = centerSign->GetComponent<SpriteRenderer>();
    m_UseWorldPosition = false;
}

void BossWarning::SetBlockColor(Color c)
{
    block->SetColor(colorId, c);
    for (int32_t i = 0; i < patternRenderers->GetLength(); ++i)
        patternRenderers[i]->SetPropertyBlock(block);
}

void BossWarning::SetBandY(float y)
{
    upperPos.y = y;
    lowerPos.y = -y;
    bandUpper->set_localPosition(upperPos);
    bandLower->set_localPosition(lowerPos);
}

void BossWarning::SetBandScaleX(float x)
{
    bandScale.x = x;
    signScale.x = x;
    bandUpper->set_localScale(bandScale);
    bandLower->set_localScale(bandScale);
    centerSign->set_localScale(signScale);
}

void BossWarning::SetSignScaleY(float y)
{
    signScale.y = y;
    centerSign->set_localScale(signScale);
}

void BossWarning::OnActivate(int32_t)
{
    const GameConfig::Statics& config = GameConfig::GetStatics();
    upperPos = config.vectorZero;
    lowerPos = config.vectorZero;
    bandScale = Vector3(0, 1, 1);
    signScale = Vector3(20, 1.6f, 1);
    scroll = scrollSpeed = pieceScrollA = pieceScrollB = pieceSpeed = 0;
    bandUpper->set_localPosition(upperPos);
    stripUpper->set_localPosition(upperPos);
    bandLower->set_localPosition(lowerPos);
    stripLower->set_localPosition(lowerPos);
    bandUpper->set_localScale(bandScale);
    bandLower->set_localScale(bandScale);
    centerSign->set_localScale(signScale);
    const Color clear = ClearWhite(0);
    for (const Sprites& sprites : {upperSprites, lowerSprites, stripUpperSprites, stripLowerSprites})
        Paint(sprites, clear);
    for (Ref<SpriteRenderer> sprite : {signSprite, captionA, captionB, blinkSign})
        sprite->set_color(clear);
    SetBlockColor(clear);
    DisplaySounds::Get().fadeOutBgm(kMusicFade);
    DisplaySounds::Get().playOnChannel(kCue, kCueChannel);
    phase = 0;
    timer = 0;
}

void BossWarning::Scroll(float dt)
{
    scroll = std::fmod(scroll + scrollSpeed * kStripSpeed * dt, kStripLoop);
    stripUpper->set_localPosition(Vector3(-scroll, upperPos.y, 0));
    stripLower->set_localPosition(Vector3(scroll, lowerPos.y, 0));
    pieceScrollA = std::fmod(pieceScrollA + pieceSpeed * 72 * dt, kPieceLoop);
    pieceScrollB = std::fmod(pieceSpeed * 36 * dt + pieceScrollB, kPieceLoop);
    const float xs[4] = {60 - pieceScrollA - 21.6f, 30 - pieceScrollB - 10.8f, pieceScrollB - 30 + 10.8f,
                         pieceScrollA - 60 + 21.6f};
    for (int32_t i = 0; i < 4 && i < patternPieces->GetLength(); ++i)
        patternPieces[i]->set_localPosition(Vector3(xs[i], pieceHeights[i], 0));
}

bool BossWarning::OnUpdate(int32_t index, float dt)
{
    if (GameManager::IsPaused())
        return true;
    timer += dt;
    float duration = 0;
    const Color white(1, 1, 1, 1);
    switch (phase) {
    case 0:
        duration = 0.25f;
        if (timer < duration) {
            const float t = Easing::InQuad(0, 1, timer * 4);
            SetBandScaleX(20 * t);
            Paint(upperSprites, ClearWhite(t));
            Paint(lowerSprites, ClearWhite(t));
            signSprite->set_color(ClearWhite(t));
            Paint(stripUpperSprites, ClearWhite(Mathf::Clamp01(2 * t - 1)));
            Paint(stripLowerSprites, ClearWhite(Mathf::Clamp01(2 * t - 1)));
            break;
        }
        SetBandScaleX(20);
        for (const Sprites& sprites : {upperSprites, lowerSprites, stripUpperSprites, stripLowerSprites})
            Paint(sprites, white);
        signSprite->set_color(white);
        scrollSpeed = 1;
        pieceSpeed = 1;
        phase = 1;
        break;
    case 1:
        duration = 0.3f;
        if (timer < duration) {
            const float t = Easing::OutQuad(0, 1, timer / duration);
            SetBandY(kBandOpen * t);
            SetSignScaleY(Easing::Linear(1.6f, 7.4f, t));
            const Color c = ClearWhite(Mathf::Clamp01(2 * t - 1));
            captionA->set_color(c);
            captionB->set_color(c);
            SetBlockColor(c);
            break;
        }
        SetBandY(kBandOpen);
        SetSignScaleY(7.4f);
        captionA->set_color(white);
        captionB->set_color(white);
        SetBlockColor(white);
        phase = 3;
        break;
    case 3:
        duration = 3.4f;
        if (timer < duration) {
            // Four full blinks, starting and ending clear.
            const float s = std::sin(timer / duration * 25.132742f - 1.5707964f) * 0.5f + 0.5f;
            blinkSign->set_color(Color::Lerp(ClearWhite(0), GetStatics().blinkColor, s));
            break;
        }
        blinkSign->set_color(ClearWhite(0));
        phase = 4;
        break;
    case 4: {
        duration = 0.5f;
        if (timer >= duration) {
            BringInBoss();
            return false;
        }
        const float u = Easing::OutQuad(1, 0, timer * 2);
        SetBandY(kBandOpen * u);
        const Color c = ClearWhite(u);
        for (const Sprites& sprites : {upperSprites, lowerSprites, stripUpperSprites, stripLowerSprites})
            Paint(sprites, c);
        for (Ref<SpriteRenderer> sprite : {captionA, captionB, signSprite})
            sprite->set_color(c);
        SetSignScaleY(Easing::Linear(1.6f, 7.4f, u));
        SetBlockColor(ClearWhite(Easing::OutQuad(1, 0, Mathf::Clamp01(timer / 0.22f))));
        break;
    }
    default:
        return false;
    }
    if (timer >= duration) {
        const float rest = timer - duration;
        timer = 0;
        if (rest > 1e-5f)
            return OnUpdate(index, rest);
    }
    Scroll(dt);
    return true;
}

void BossWarning::BringInBoss()
{
    const Statics& s = GetStatics();
    const int32_t stage = std::clamp(GameManager::GetSaveData()->stage, 1, DirectionTable::kStageCount);
    const int32_t prefab = DirectionTable::GetStatics().stageTable5[s.stageEntries[stage - 1]];
    Ref<EnemyPool> enemies = InGameSystem::GetStatics().enemyPool;
    if (enemies->AnyActive(prefab))
        return;
    const Vector3 p = s.entryPositions[stage - 1];
    Ref<Actor> boss;
    if (enemies->Spawn(prefab, boss, p.x, p.y, p.z))
        boss->Tick(0, 0);
}

} // namespace Game::InGame

using Game::InGame::BossWarning;

TARNIC_DEFINE_CLASS(Game::InGame::BossWarning, "Game.InGame", "BossWarning", [](TarnicClassBuilder& b) {
    typedef BossWarning::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, blinkColor);
    TARNIC_STATIC_FIELD(b, S, stageEntries);
    TARNIC_STATIC_FIELD(b, S, entryPositions);
    b.StaticConstructor(&BossWarning::StaticConstructor);
    b.Field("root", &BossWarning::root);
    b.Field("bandUpper", &BossWarning::bandUpper);
    b.Field("bandLower", &BossWarning::bandLower);
    b.Field("centerSign", &BossWarning::centerSign);
    b.Field("stripUpper", &BossWarning::stripUpper);
    b.Field("stripLower", &BossWarning::stripLower);
    b.Field("captionA", &BossWarning::captionA);
    b.Field("captionB", &BossWarning::captionB);
    b.Field("blinkSign", &BossWarning::blinkSign);
    b.Field("phase", &BossWarning::phase, kTarnicFieldNotSerialized);
    b.Field("timer", &BossWarning::timer, kTarnicFieldNotSerialized);
    b.Field("scroll", &BossWarning::scroll, kTarnicFieldNotSerialized);
    b.Field("pieceScrollA", &BossWarning::pieceScrollA, kTarnicFieldNotSerialized);
    b.Field("pieceScrollB", &BossWarning::pieceScrollB, kTarnicFieldNotSerialized);
    TarnicAddConstructor<BossWarning>(b);
    TARNIC_VIRTUAL_METHOD(b, BossWarning, OnInit);
    TARNIC_VIRTUAL_METHOD(b, BossWarning, OnRelease);
    TARNIC_VIRTUAL_METHOD(b, BossWarning, OnActivate);
    TARNIC_VIRTUAL_METHOD(b, BossWarning, OnDeactivate);
    TARNIC_VIRTUAL_METHOD(b, BossWarning, OnUpdate);
})
