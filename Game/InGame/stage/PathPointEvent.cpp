#include "Game/InGame/stage/PathPointEvent.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/ParticleActors.h"
#include "Game/InGame/effects/RingEffects.h"
#include "Game/InGame/effects/StageOverlays.h"
#include "Game/InGame/enemies/base/EnemyPool.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/player/PlayerModeSequence.h"
#include "Game/InGame/stage/StageEnvironment.h"
#include "Game/InGame/stage/StageScenery.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/RenderSettings.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Vector3;

PathPointEvent::PathPointEvent()
{
    keepBullets = true;
    effectRed = effectGreen = effectBlue = effectAlpha = 1.0f;
    speedMultiplier = 1.0f;
    loopMode = kLoopWhileClock;
    loopCount = 1;
    farClip = 832;
    shadowDistance = 5000;
    showAreaIndex = 1;
    overlayColor = Color(1, 1, 1, 1);
    overlayDirection = VorlaEngine::Vector2(0, 0);
    faderColor = Color(0, 0, 0, 1);
    fogColor = Color(0, 0, 0, 1);
    fogStart = 1000;
    fogEnd = 1100;
    cameraFollowDuration = 1.0f;
    cameraFollowValue = 1.0f;
    spriteShadows = true;
    overlayFlag = true;
    spawnIndex = 1;
}

namespace {

// Effect-pool rows of the player effects, the display-pool row of the boss display, and
// the overlays' kept-effect slots of the controller.
constexpr int32_t kModeEndFlash = 23;
constexpr int32_t kModeEndCharge = 21;
constexpr int32_t kBurstRows[3] = {16, 17, 18};
constexpr int32_t kModeSequenceRow = 24;
constexpr int32_t kBossDisplayRow = 1;
constexpr int32_t kOverlaySlot = 3;
constexpr int32_t kFaderSlot = 4;
// Clear-bullets mode and the shake amplitude of the point actions.
constexpr int32_t kPointClearMode = 3;
constexpr float kPointShakeAmplitude = 20.0f;
// Added to a wait's snapped scroll time so that the point counts as passed.
constexpr float kSnapEpsilon = 1e-5f;

InGameControl& PointControl()
{
    return *InGameSystem::GetStatics().control;
}

// The progress, scrolled distance and scroll time of the camera at distance d along the path.
void MoveCameraTo(StageEnvironment& env, float d)
{
    env.scrolledDistance = d;
    env.scrollTime = d / env.scenery->speed;
    env.progress = VorlaEngine::Mathf::Clamp01(d / env.cameraPath->get_Length());
}

// Spawns the point's enemy kind at the origin and ticks it by the time since the point,
// so that it stands where it would had it started exactly there.
void SpawnPointEnemy(StageEnvironment& env, PathPointEvent& e, int32_t index)
{
    const int32_t kind = DirectionTable::GetStatics().tenValues[e.spawnIndex];
    Ref<Actor> enemy;
    if (InGameSystem::GetStatics().enemyPool->Spawn(kind, enemy, 0, 0, 0))
        enemy->Tick(0, env.GetPointTime(index));
}

void ApplyPlayerEffect(StageEnvironment& env, PathPointEvent& e)
{
    Ref<Player> player;
    if (!InGameSystem::GetStatics().playerManager->TryGetPlayer(0, player))
        return;
    Ref<EffectPool> effects = InGameSystem::GetStatics().effectPool;
    Ref<Array<Ref<System::Object>>> held = env.playerBurst;
    const Vector3 at = player->GetFieldPosition();
    switch (e.playerEffectMode) {
    case 0: {
        // The craft's special mode is its boost.
        if (player->SetBoost(false)) {
            Ref<Actor> flash;
            effects->Spawn(kModeEndFlash, flash, at.x, at.y, at.z);
            if (Ref<PropertyBlockEffect> ring = TarnicCast<PropertyBlockEffect>(flash.Get()))
                ring->SetColorVector(false, 0, 1.0f);
            effects->SpawnAt(kModeEndCharge, at.x, at.y, at.z);
        } else {
            Ref<ParticleBurst> burst = TarnicCast<ParticleBurst>(held[0].Get());
            if (burst) {
                if (e.burstCount > 0)
                    burst->EmitAll(e.burstCount, 1.0f);
                burst->Stop();
            }
            held[0] = nullptr;
        }
        break;
    }
    case 1:
    case 2:
    case 3: {
        Ref<Actor> spawned;
        effects->SpawnWithParent(kBurstRows[e.playerEffectMode - 1], player->get_transform(), spawned, 0, 0, 0);
        Ref<ParticleBurst> burst = TarnicCast<ParticleBurst>(spawned.Get());
        held[0] = burst;
        if (burst)
            burst->SetStartColor(Color(e.effectRed, e.effectGreen, e.effectBlue, e.effectAlpha));
        break;
    }
    case 4: {
        Ref<Actor> spawned;
        effects->SpawnWithParent(kModeSequenceRow, player->bodyNode, spawned, 0, 0, 0);
        env.playerModeSequence = spawned;
        if (Ref<PlayerModeSequence> sequence = TarnicCast<PlayerModeSequence>(spawned.Get()))
            sequence->SetTarget(player);
        break;
    }
    case 5:
        if (Ref<PlayerModeSequence> sequence = TarnicCast<PlayerModeSequence>(env.playerModeSequence.Get()))
            sequence->Finish();
        break;
    default:
        break;
    }
}

void ApplyOverlay(StageEnvironment& env, PathPointEvent& e)
{
    Ref<ScrollingOverlay> running = TarnicCast<ScrollingOverlay>(env.scrollingOverlay.Get());
    if (e.overlayMode == PathPointEvent::kFadeIn) {
        if (!running) {
            running = TarnicCast<ScrollingOverlay>(PointControl().GetPooledObject(kOverlaySlot).Get());
            running->FadeIn(e.overlayLayers, e.overlayDuration, e.overlayColor);
            running->scrollDirection = e.overlayDirection;
            env.scrollingOverlay = running;
        } else {
            running->FadeIn(e.overlayLayers, e.overlayDuration, e.overlayColor);
        }
        if (e.overlayParticles)
            running->PlayParticles();
    } else if (e.overlayMode == PathPointEvent::kFadeOut && running) {
        if (e.overlayParticles)
            running->StopParticles();
        running->FadeOut(e.overlayDuration);
        env.scrollingOverlay = nullptr;
    }
}

void ApplyFader(StageEnvironment& env, PathPointEvent& e)
{
    if (e.faderMode == PathPointEvent::kFadeIn) {
        Ref<SpritePairFader> fader = TarnicCast<SpritePairFader>(PointControl().GetPooledObject(kFaderSlot).Get());
        fader->FadeIn(e.faderSprite, e.faderDuration, e.faderColor.r, e.faderColor.g, e.faderColor.b);
        env.spriteFader = fader;
    } else if (e.faderMode == PathPointEvent::kFadeOut) {
        Ref<SpritePairFader> fader = TarnicCast<SpritePairFader>(env.spriteFader.Get());
        fader->FadeOut(fader->get_UsesA(), e.faderDuration);
        env.spriteFader = nullptr;
    }
}

// Steps 5 to 24 of a point: everything after the wait and the loop.
void RunPointActions(StageEnvironment& env, PathPointEvent& e, int32_t index, float& result)
{
    InGameSystem::Statics& hub = InGameSystem::GetStatics();
    InGameControl& control = PointControl();
    // Read only by the actions that span path points: a numbered event may run without a path.
    Ref<MovePath> path = env.cameraPath;
    auto fraction = [&]() { return path->GetPointKey(index); };
    if (e.playerModeSwitch) {
        Ref<PlayerManager> manager = hub.playerManager;
        const Vector3 entry = DirectionTable::GetStatics().playerEntryOffset;
        switch (e.playerMode) {
        case 0:
            manager->SetPlayerMode(true, entry.x, entry.y, entry.z, 1);
            break;
        case 1:
            manager->SetPlayerModeAtCurrent(true);
            break;
        case 2:
            manager->SetPlayerMode(false, entry.x, entry.y, entry.z, 1);
            break;
        case 3:
            manager->SetPlayerMode(false, 0, 0, 0, 1);
            break;
        default:
            break;
        }
        manager->SetMode(e.keepBullets);
        if (!e.keepBullets)
            control.ClearBullets(kPointClearMode, 0);
    }
    if (e.bankSwitch)
        hub.playerManager->SetPlayerBank(e.bankIndex);
    if (e.playerValueSwitch) {
        // The value is kept here; the player manager has no setter for it yet.
        if (e.playerValuePoints == 0)
            env.playerValue = e.playerValue;
        env.playerValueTween = TimedTween(e.playerValueEasing, env.playerValue, e.playerValue, fraction(),
                                          path->GetPointKey(index + e.playerValuePoints));
    }
    if (e.playerEffectSwitch)
        ApplyPlayerEffect(env, e);
    if (e.speedSwitch)
        env.speedTween = TimedTween(e.speedEasing, env.speedMultiplier, e.speedMultiplier, fraction(),
                                    path->GetPointKey(index + e.speedPoints));
    if (e.moveSwitch) {
        const float target = path->GetPointKey(index + e.movePoints);
        if (e.moveDuration > 0) {
            env.easedMove = DeltaTween(e.moveEasing, e.moveDuration, fraction(), target);
        } else {
            MoveCameraTo(env, env.scrolledDistance + path->GetPointDistance(index + e.movePoints) -
                                  path->GetPointDistance(index));
            result = env.progress;
        }
    }
    if (e.depthSwitch)
        env.depthValue = e.depthValue;
    if (e.viewSwitch) {
        control.backgroundCamera->set_farClipPlane(e.farClip);
        VorlaEngine::QualitySettings::set_shadowDistance(e.shadowDistance);
    }
    if (e.showAreaSwitch)
        env.scenery->ShowArea(e.showAreaIndex);
    if (e.hideAreaSwitch)
        env.scenery->HideArea(e.hideAreaIndex);
    if (e.overlaySwitch)
        ApplyOverlay(env, e);
    if (e.faderSwitch)
        ApplyFader(env, e);
    if (e.cameraFollowSwitch)
        control.SetFollowFactor(e.cameraFollowValue, e.cameraFollowDuration, env.GetPointTime(index));
    if (e.spriteShadowsSwitch)
        control.spriteShadowsOn = e.spriteShadows;
    if (e.overlayFlagSwitch)
        control.set_OverlayEnabled(e.overlayFlag);
    if (e.fogSwitch) {
        VorlaEngine::RenderSettings::set_fog(e.fogOn);
        if (e.fogOn) {
            VorlaEngine::RenderSettings::set_fogColor(e.fogColor);
            VorlaEngine::RenderSettings::set_fogStartDistance(e.fogStart);
            VorlaEngine::RenderSettings::set_fogEndDistance(e.fogEnd);
        }
    }
    if (e.skySwitch) {
        // Clear flags: 1 skybox, 2 solid colour.
        if (e.useSkybox) {
            control.backgroundCamera->set_clearFlags(1);
            if (e.replaceSkybox)
                VorlaEngine::RenderSettings::set_skybox(e.skybox);
        } else {
            control.backgroundCamera->set_clearFlags(2);
        }
    }
    if (e.behaviourSwitch && !control.lowQuality)
        control.SetBehaviourEnabled(e.behaviourEnabled);
    if (e.shakeSwitch)
        control.Shake(true, e.shakeDuration, kPointShakeAmplitude);
    if (e.bossDisplaySwitch) {
        Ref<Actor> display;
        if (hub.displayPool->Spawn(kBossDisplayRow, display, 0, 0, 0))
            display->Tick(0, env.GetPointTime(index));
        control.ClearBullets(kPointClearMode, 0);
    }
}

} // namespace

float StageEnvironment::ApplySettings(Ref<MovePath>, Ref<System::Object> point, int32_t index, float pathProgress)
{
    if (pointListener)
        pointListener->Invoke(index, GetPointTime(index));
    // A point without a record (or with another tag) carries no actions.
    Ref<PathPointEvent> e = dynamic_cast<PathPointEvent*>(point.Get());
    if (!e || !e->enabled)
        return pathProgress;
    float result = pathProgress;
    try {
        if (e->waitSwitch && !pendingPoint) {
            // Back onto the point: the time since it is 0 when the wait begins.
            const float fraction = cameraPath->GetPointKey(index);
            progress = fraction;
            scrolledDistance = fraction * cameraPath->get_Length();
            scrollTime = scrolledDistance / scenery->speed + kSnapEpsilon;
            waiting = true;
            waitMode = e->waitMode;
            waitRemaining = e->waitTime;
            pendingPoint = e;
            pendingPointIndex = index;
            if (e->spawnSwitch)
                SpawnPointEnemy(*this, *e, index);
            return fraction;
        }
        if (!e->waitSwitch && e->spawnSwitch)
            SpawnPointEnemy(*this, *e, index);
        if (e->loopSwitch) {
            bool taken;
            if (e->loopMode == PathPointEvent::kLoopCounted) {
                // At or past the count the loop is passed: a counter that a clock loop
                // raised past the count must not loop for ever.
                taken = e->loopCount < 0 || loopCounter < e->loopCount;
                loopCounter = taken ? loopCounter + 1 : 0;
            } else if (e->loopMode == PathPointEvent::kLoopWhileClock) {
                taken = PointControl().get_ClockRunning();
                if (taken)
                    ++loopCounter;
            } else {
                taken = true;
            }
            if (taken) {
                MoveCameraTo(*this, cameraPath->GetPointDistance(index - e->loopPointsBack) +
                                        (scrolledDistance - cameraPath->GetPointDistance(index)));
                return progress;
            }
        }
        RunPointActions(*this, *e, index, result);
    } catch (const TarnicExceptionWrapper& wrapper) {
        VorlaEngine::Debug::LogError(System::String::Format(
            tarnic_string_new("Path point {0}: {1}"), TarnicBox(index),
            tarnic_string_new(tarnic_class_get_full_name(wrapper.GetException()->GetClass()).c_str())));
    }
    return result;
}

void StageEnvironment::RunEvent(int32_t index)
{
    Ref<Array<Ref<PathPointEvent>>> events = scenery ? scenery->events : nullptr;
    Ref<PathPointEvent> e = events && index >= 0 && index < events->GetLength() ? events[index] : nullptr;
    if (!e) {
        if (!missingEventLogged) {
            missingEventLogged = true;
            VorlaEngine::Debug::LogError(
                System::String::Format(tarnic_string_new("Stage event {0}: the stage has {1} events"), TarnicBox(index),
                                       TarnicBox(events ? events->GetLength() : 0)));
        }
        return;
    }
    if (!e->enabled)
        return;
    const int32_t point = get_PointIndex();
    float result = progress;
    try {
        if (e->spawnSwitch)
            SpawnPointEnemy(*this, *e, point);
        RunPointActions(*this, *e, point, result);
    } catch (const TarnicExceptionWrapper& wrapper) {
        VorlaEngine::Debug::LogError(System::String::Format(
            tarnic_string_new("Stage event {0}: {1}"), TarnicBox(index),
            tarnic_string_new(tarnic_class_get_full_name(wrapper.GetException()->GetClass()).c_str())));
    }
}

} // namespace Game::InGame

using Game::InGame::PathPointEvent;

TARNIC_DEFINE_CLASS(Game::InGame::PathPointEvent, "Game.InGame", "PathPointEvent", [](TarnicClassBuilder& b) {
    typedef PathPointEvent C;
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    TARNIC_FIELD(b, C, enabled);
    TARNIC_FIELD(b, C, playerModeSwitch);
    TARNIC_FIELD(b, C, playerMode);
    TARNIC_FIELD(b, C, keepBullets);
    TARNIC_FIELD(b, C, bankSwitch);
    TARNIC_FIELD(b, C, bankIndex);
    TARNIC_FIELD(b, C, playerValueSwitch);
    TARNIC_FIELD(b, C, playerValue);
    TARNIC_FIELD(b, C, playerValuePoints);
    TARNIC_FIELD(b, C, playerValueEasing);
    TARNIC_FIELD(b, C, playerEffectSwitch);
    TARNIC_FIELD(b, C, playerEffectMode);
    TARNIC_FIELD(b, C, effectRed);
    TARNIC_FIELD(b, C, effectGreen);
    TARNIC_FIELD(b, C, effectBlue);
    TARNIC_FIELD(b, C, effectAlpha);
    TARNIC_FIELD(b, C, burstCount);
    TARNIC_FIELD(b, C, speedSwitch);
    TARNIC_FIELD(b, C, speedMultiplier);
    TARNIC_FIELD(b, C, speedPoints);
    TARNIC_FIELD(b, C, speedEasing);
    TARNIC_FIELD(b, C, moveSwitch);
    TARNIC_FIELD(b, C, moveDuration);
    TARNIC_FIELD(b, C, movePoints);
    TARNIC_FIELD(b, C, moveEasing);
    TARNIC_FIELD(b, C, loopSwitch);
    TARNIC_FIELD(b, C, loopPointsBack);
    TARNIC_FIELD(b, C, loopMode);
    TARNIC_FIELD(b, C, loopCount);
    TARNIC_FIELD(b, C, waitSwitch);
    TARNIC_FIELD(b, C, waitMode);
    TARNIC_FIELD(b, C, waitTime);
    TARNIC_FIELD(b, C, depthSwitch);
    TARNIC_FIELD(b, C, depthValue);
    TARNIC_FIELD(b, C, viewSwitch);
    TARNIC_FIELD(b, C, farClip);
    TARNIC_FIELD(b, C, shadowDistance);
    TARNIC_FIELD(b, C, showAreaSwitch);
    TARNIC_FIELD(b, C, showAreaIndex);
    TARNIC_FIELD(b, C, hideAreaSwitch);
    TARNIC_FIELD(b, C, hideAreaIndex);
    TARNIC_FIELD(b, C, overlaySwitch);
    TARNIC_FIELD(b, C, overlayLayers);
    TARNIC_FIELD(b, C, overlayMode);
    TARNIC_FIELD(b, C, overlayDuration);
    TARNIC_FIELD(b, C, overlayColor);
    TARNIC_FIELD(b, C, overlayDirection);
    TARNIC_FIELD(b, C, overlayParticles);
    TARNIC_FIELD(b, C, faderSwitch);
    TARNIC_FIELD(b, C, faderMode);
    TARNIC_FIELD(b, C, faderSprite);
    TARNIC_FIELD(b, C, faderColor);
    TARNIC_FIELD(b, C, faderDuration);
    TARNIC_FIELD(b, C, fogSwitch);
    TARNIC_FIELD(b, C, fogOn);
    TARNIC_FIELD(b, C, fogColor);
    TARNIC_FIELD(b, C, fogStart);
    TARNIC_FIELD(b, C, fogEnd);
    TARNIC_FIELD(b, C, skySwitch);
    TARNIC_FIELD(b, C, useSkybox);
    TARNIC_FIELD(b, C, replaceSkybox);
    TARNIC_FIELD(b, C, skybox);
    TARNIC_FIELD(b, C, behaviourSwitch);
    TARNIC_FIELD(b, C, behaviourEnabled);
    TARNIC_FIELD(b, C, cameraFollowSwitch);
    TARNIC_FIELD(b, C, cameraFollowDuration);
    TARNIC_FIELD(b, C, cameraFollowValue);
    TARNIC_FIELD(b, C, spriteShadowsSwitch);
    TARNIC_FIELD(b, C, spriteShadows);
    TARNIC_FIELD(b, C, overlayFlagSwitch);
    TARNIC_FIELD(b, C, overlayFlag);
    TARNIC_FIELD(b, C, shakeSwitch);
    TARNIC_FIELD(b, C, shakeDuration);
    TARNIC_FIELD(b, C, bossDisplaySwitch);
    TARNIC_FIELD(b, C, spawnSwitch);
    TARNIC_FIELD(b, C, spawnIndex);
    TarnicAddConstructor<PathPointEvent>(b);
})
