#include "Game/InGame/effects/DimSequence.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/effects/EffectActorHooks.h"
#include "Game/InGame/player/Player.h"
#include "Game/InGame/player/PlayerManager.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

namespace {

void Place(const Ref<Transform>& t, float x, float y, float z)
{
    t->set_localPosition(Vector3(x, y, z));
}

void Resize(const Ref<Transform>& t, float x, float y, float z)
{
    t->set_localScale(Vector3(x, y, z));
}

void HideRig(const Ref<Transform>& t)
{
    const float h = PlayerDimSequence::kHidden;
    t->set_localScale(Vector3(h, h, h));
}

void Rotate(const Ref<Transform>& t, float x, float y, float z)
{
    t->set_localEulerAngles(Vector3(x, y, z));
}

} // namespace

PlayerDimSequence::PlayerDimSequence()
{
    flashes = Array<Ref<Transform>>::New(kFlashes);
    player = Array<Ref<Player>>::New(1);
}

void PlayerDimSequence::OnInit()
{
    flashCount = flashes ? flashes->GetLength() : 0;
    flashRenderers = Array<Ref<VorlaEngine::Renderer>>::New(flashCount);
    ready = root && a1 && a2 && b1 && b2 && c1 && c2 && flashCount >= kFlashes;
    for (int32_t i = 0; i < flashCount; ++i) {
        Ref<VorlaEngine::Renderer> renderer =
            flashes[i] ? flashes[i]->GetComponent<VorlaEngine::Renderer>() : Ref<VorlaEngine::Renderer>();
        flashRenderers[i] = renderer;
        if (!renderer) {
            ready = false;
            continue;
        }
        renderer->set_sortingLayerID(0);
        renderer->set_sortingOrder(kFlashSortingOrder);
    }
    if (!ready)
        VorlaEngine::Debug::LogError(tarnic_string_new(
            "PlayerDimSequence: the prefab needs its root, six rig transforms and three flashes with renderers; "
            "the sequence only runs its clock"));
    shortStep = kShortStep;
    longStep = kLongStep;
    pose = 0;
    m_UseWorldPosition = false;
    m_SyncFromTransform = false;
}

void PlayerDimSequence::OnActivate(int32_t)
{
    pose = 0;
    poseTimer = 0;
    if (ready) {
        Rotate(root, 0, 98, 0);
        Place(a1, 0, 0, 0);
        Place(a2, 0, 0, 0);
        Resize(a1, 0.25f, 0.28f, 1);
        Resize(a2, 0.28f, 0.32f, 1);
        Resize(b1, 0.1f, 0.12f, 1);
        Resize(b2, 0.2f, 0.16f, 1);
        HideRig(c1);
        HideRig(c2);
        for (int32_t i = 0; i < kFlashes; ++i)
            SetFlashOn(i, false);
    }
    Ref<Player> craft;
    if (Ref<PlayerManager> players = InGameSystem::GetStatics().playerManager)
        players->TryGetPlayer(0, craft);
    player[0] = craft;
}

bool PlayerDimSequence::OnUpdate(int32_t, float dt)
{
    poseTimer += dt;
    if (pose <= kLastPose) {
        const float step = StepOf(pose);
        if (poseTimer >= step) {
            ApplyPose(pose);
            if (pose != kLastPose)
                poseTimer -= step;
            pose += 1;
        }
    }
    if (Ref<Player> craft = player[0]) {
        const Color tint =
            Color::Lerp(DirectionTable::GetStatics().grey, DimColor(), VorlaEngine::Mathf::Clamp01(m_Age / kDimTime));
        craft->SetColor(tint.r, tint.g, tint.b, tint.a);
    }
    return pose != kEnded;
}

void PlayerDimSequence::SetFlashOn(int32_t index, bool on)
{
    flashRenderers[index]->set_enabled(on);
}

void PlayerDimSequence::PlaceFlash(int32_t index, Vector3 position, float yaw, float scale)
{
    const Ref<Transform>& flash = flashes[index];
    flash->set_localPosition(position);
    Rotate(flash, 90, yaw, 0);
    Resize(flash, scale, scale, 1);
}

void PlayerDimSequence::ScaleFlash(int32_t index, float scale)
{
    Resize(flashes[index], scale, scale, 1);
}

void PlayerDimSequence::ApplyPose(int32_t index)
{
    if (index == kLastPose) {
        if (Ref<InGameControl> control = InGameSystem::GetStatics().control)
            control->GetPooledObject(0);
        return;
    }
    if (!ready)
        return;
    switch (index) {
    case 0:
        HideRig(a1);
        HideRig(a2);
        Place(b1, 0, 0, 48);
        Place(b2, 0, 0, 48);
        Resize(b1, 0.6f, 0.6f, 1);
        Resize(b2, 0.85f, 0.7f, 1);
        Place(c1, 0, 0, -48);
        Place(c2, 0, 0, -48);
        Resize(c1, 0.6f, 0.6f, 1);
        Resize(c2, 0.85f, 0.7f, 1);
        Rotate(c1, 90, 0, 0);
        Rotate(c2, 90, 0, 0);
        break;
    case 1:
        Resize(a1, 0.39f, 0.7f, 1);
        Resize(a2, 0.44f, 0.8f, 1);
        Place(b1, 0, 0, 0);
        Place(b2, 0, 0, 0);
        Resize(b1, 0.33f, 0.6f, 1);
        Resize(b2, 0.5f, 0.74f, 1);
        Place(c1, 0, 0, 0);
        Place(c2, 0, 0, 0);
        Resize(c1, 0.15f, 0.15f, 1);
        Resize(c2, 0.2f, 0.22f, 1);
        Rotate(c1, 90, 90, 0);
        Rotate(c2, 90, 90, 0);
        break;
    case 2:
        Rotate(root, 0, 80, 0);
        HideRig(a1);
        HideRig(a2);
        Resize(b1, 0.4f, 0.4f, 1);
        Resize(b2, 0.55f, 0.5f, 1);
        Resize(c1, 0.6f, 0.8f, 1);
        Resize(c2, 0.8f, 0.9f, 1);
        for (int32_t i = 0; i < kFlashes; ++i)
            SetFlashOn(i, true);
        PlaceFlash(0, Vector3(3, 0, -1), 30, 15);
        PlaceFlash(1, Vector3(-2, 0, 5), 260, 18);
        Place(flashes[2], 0, 0, 0);
        ScaleFlash(2, 10);
        break;
    case 3:
        Rotate(root, 0, -52, 0);
        Resize(b1, 0.18f, 1, 1);
        Resize(b2, 0.25f, 1.2f, 1);
        Resize(c1, 0.18f, 1, 1);
        Resize(c2, 0.25f, 1.2f, 1);
        PlaceFlash(0, Vector3(0, 0, 0), 45, 28);
        PlaceFlash(1, Vector3(-6, 0, 7), 130, 30);
        Place(flashes[2], -10, 0, -9);
        ScaleFlash(2, 24);
        break;
    case 4:
        Rotate(root, 0, -69, 0);
        PlaceFlash(0, Vector3(0, 0, 0), 45, 40);
        PlaceFlash(1, Vector3(-9, 0, 20), 270, 45);
        PlaceFlash(2, Vector3(-20, 0, -16), 130, 35);
        break;
    case 5:
        Rotate(root, 0, -79, 0);
        ScaleFlash(0, 50);
        SetFlashOn(1, false);
        SetFlashOn(2, false);
        break;
    case 6:
        Rotate(root, 0, -87, 0);
        Resize(b1, 0.5f, 0.8f, 1);
        Resize(b2, 0.65f, 1, 1);
        Resize(c1, 0.5f, 0.8f, 1);
        Resize(c2, 0.65f, 1, 1);
        PlaceFlash(0, Vector3(-3, 0, 3), 225, 25);
        break;
    case 7:
        Rotate(root, 0, -112, 0);
        Resize(b1, 1, 1, 1);
        Resize(b2, 1.2f, 1.2f, 1.2f);
        Resize(c1, 1, 1, 1);
        Resize(c2, 1.2f, 1.2f, 1.2f);
        SetFlashOn(1, true);
        PlaceFlash(0, Vector3(0, 0, 0), 30, 45);
        PlaceFlash(1, Vector3(-0.3f, 0, 20), 200, 50);
        break;
    case 8:
        Rotate(root, 0, -154, 0);
        Place(a1, 22, 0, 0);
        Place(a2, 22, 0, 0);
        Resize(a1, 3, 0.65f, 1);
        Resize(a2, 3.3f, 0.74f, 1);
        SetFlashOn(0, false);
        SetFlashOn(1, false);
        break;
    case 9:
        Resize(c1, 4, 4, 1);
        break;
    default:
        break;
    }
}

} // namespace Game::InGame

using Game::InGame::PlayerDimSequence;

TARNIC_DEFINE_CLASS(Game::InGame::PlayerDimSequence, "Game.InGame", "PlayerDimSequence", [](TarnicClassBuilder& b) {
    b.Field("root", &PlayerDimSequence::root);
    b.Field("a1", &PlayerDimSequence::a1);
    b.Field("a2", &PlayerDimSequence::a2);
    b.Field("b1", &PlayerDimSequence::b1);
    b.Field("b2", &PlayerDimSequence::b2);
    b.Field("c1", &PlayerDimSequence::c1);
    b.Field("c2", &PlayerDimSequence::c2);
    b.Field("flashes", &PlayerDimSequence::flashes);
    b.Field("flashCount", &PlayerDimSequence::flashCount);
    b.Field("flashRenderers", &PlayerDimSequence::flashRenderers);
    b.Field("player", &PlayerDimSequence::player);
    b.Field("pose", &PlayerDimSequence::pose);
    b.Field("poseTimer", &PlayerDimSequence::poseTimer);
    b.Field("shortStep", &PlayerDimSequence::shortStep);
    b.Field("longStep", &PlayerDimSequence::longStep);
    b.Field("ready", &PlayerDimSequence::ready);
    VORLA_EFFECT_ACTOR_HOOKS(PlayerDimSequence);
})
