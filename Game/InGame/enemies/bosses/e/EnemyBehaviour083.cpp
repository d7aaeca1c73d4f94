#include "Game/InGame/enemies/bosses/e/EnemyBehaviour083.h"

#include "Game/InGame/collision/Collider.h"
#include "Game/InGame/collision/CollisionSystem.h"
#include "Game/InGame/collision/ICollisionOwner.h"
#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/enemies/base/PatternFire.h"
#include "Game/InGame/projectiles/IClearable.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/particles/ParticleSystem.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Vector3;

void EnemyBehaviour083::Init(Ref<System::Object> owner)
{
    EnemyBehaviour::Init(owner);
    m_HitHandler = TarnicNewStaticDelegate<Collider::HitHandler, &EnemyBehaviour083::OnBeamHit>();
    m_Particles = GetComponentsInChildren<VorlaEngine::ParticleSystem>(true);
    m_BeamObject = m_OwnTransform->get_childCount() > 0 ? m_OwnTransform->GetChild(0)->get_gameObject() : nullptr;
    if (m_BeamObject) {
        m_BeamObject->SetActive(false);
        m_BeamRenderers = m_BeamObject->GetComponentsInChildren<VorlaEngine::SpriteRenderer>(true);
    } else {
        m_BeamRenderers = Array<Ref<VorlaEngine::SpriteRenderer>>::New(0);
    }
    const int32_t n = m_BeamRenderers->GetLength();
    m_BeamTransforms = Array<Ref<VorlaEngine::Transform>>::New(n);
    m_BeamColors = Array<Color>::New(n);
    m_BeamScales = Array<Vector3>::New(n);
    for (int32_t i = 0; i < n; ++i) {
        m_BeamColors[i] = m_BeamRenderers[i]->get_color();
        m_BeamTransforms[i] = m_BeamRenderers[i]->get_transform();
        m_BeamScales[i] = m_BeamTransforms[i]->get_localScale();
    }
    m_SightRenderer = m_Particles->GetLength() > 2 ? m_Particles[2]->GetComponent<VorlaEngine::Renderer>() : nullptr;
}

void EnemyBehaviour083::Particles(int32_t i, bool play)
{
    if (!m_Particles || i >= m_Particles->GetLength() || !m_Particles[i])
        return;
    if (play)
        m_Particles[i]->Play();
    else
        m_Particles[i]->Stop();
}

void EnemyBehaviour083::Show()
{
    Particles(2, true);
    if (m_SightRenderer)
        m_SightRenderer->set_enabled(true);
    if (m_BeamObject)
        m_BeamObject->SetActive(true);
    const int32_t n = m_BeamRenderers ? m_BeamRenderers->GetLength() : 0;
    for (int32_t i = 1; i < n; ++i)
        m_BeamRenderers[i]->set_enabled(false);
    if (n > 0) {
        // A thin, faint yellow line.
        m_BeamRenderers[0]->set_enabled(true);
        m_BeamRenderers[0]->set_color(Color(1, 1, 0, 0.125f));
        m_BeamTransforms[0]->set_localScale(Vector3(0.05f, 18, 10));
    }
}

void EnemyBehaviour083::Begin(float, float)
{
    m_Busy = true;
    m_Phase = 0;
    m_PhaseTime = 0;
    RefreshGunPorts(false, true);
    Particles(0, true);
    Particles(1, true);
    Particles(2, false);
    if (m_SightRenderer)
        m_SightRenderer->set_enabled(false);
    if (m_BeamObject)
        m_BeamObject->SetActive(true);
    const int32_t n = m_BeamRenderers ? m_BeamRenderers->GetLength() : 0;
    for (int32_t i = 0; i < n; ++i) {
        m_BeamRenderers[i]->set_enabled(true);
        m_BeamRenderers[i]->set_color(m_BeamColors[i]);
        m_BeamTransforms[i]->set_localScale(m_BeamScales[i]);
    }
    Ref<InGameControl> control = InGameSystem::GetStatics().control;
    if (control && control->IsPlaying() && CanFire()) {
        const Vector3 p = m_GunPortScreenPositions[0] - control->viewOffset;
        const Vector3 viewport((p.x + InGameControl::kVirtualHalfWidth) / (2 * InGameControl::kVirtualHalfWidth),
                               (p.y + InGameControl::kVirtualHalfHeight) / (2 * InGameControl::kVirtualHalfHeight), 0);
        control->StartScreenWave(viewport, 1.5f);
        control->Shake(false, 1.0000199f, 6);
    }
    DropCollider();
    Ref<CollisionSystem> system = InGameSystem::GetStatics().collisionSystem;
    // The beam is one more hit box of the enemy: the part its hit boxes belong to owns it.
    Ref<ICollisionOwner> owner(dynamic_cast<ICollisionOwner*>(m_OwnerPart.Get()));
    Ref<Collider::HitHandler> handler(TarnicIsInst<Collider::HitHandler>(m_HitHandler.Get()));
    if (system && owner)
        m_BeamCollider = system->Register(5, owner, handler, -1);
    if (m_BeamCollider) {
        m_BeamCollider->SetBox(kBeamWidth, kBeamHeight, 0);
        PlaceCollider();
    } else if (!m_NoColliderReported) {
        m_NoColliderReported = true;
        VorlaEngine::Debug::LogWarning(
            tarnic_string_new("EnemyBehaviour083: no collider for the beam; it fires without one"));
    }
}

void EnemyBehaviour083::PlaceCollider()
{
    if (!m_BeamCollider || !CanFire())
        return;
    m_BeamCollider->m_Centre = m_GunPortScreenPositions[0] - Vector3(0, kBeamDrop, 0);
}

void EnemyBehaviour083::DropCollider()
{
    if (m_BeamCollider)
        m_BeamCollider->Disable();
    m_BeamCollider = nullptr;
}

void EnemyBehaviour083::Update(float dt)
{
    if (!m_Busy)
        return;
    if (m_Phase == 0)
        Fire(dt);
    else
        Fade(dt);
}

void EnemyBehaviour083::Fire(float dt)
{
    m_PhaseTime += dt;
    if (m_PhaseTime < kFireTime) {
        // The beam follows the gun port as the boss moves.
        RefreshGunPorts(false, true);
        PlaceCollider();
        return;
    }
    Particles(0, false);
    Particles(1, false);
    Particles(3, true);
    DropCollider();
    const float over = m_PhaseTime - kFireTime;
    m_Phase = 1;
    m_PhaseTime = 0;
    if (over > PatternFire::kMinimumStep)
        Fade(over);
}

void EnemyBehaviour083::Fade(float dt)
{
    m_PhaseTime += dt;
    if (m_PhaseTime > 0.6f && m_Particles && m_Particles->GetLength() > 3 && m_Particles[3] &&
        m_Particles[3]->get_isPlaying())
        m_Particles[3]->Stop();
    // The last frame of the fade draws its end (every sprite clear) before busy clears.
    const bool done = m_PhaseTime >= kFadeTime;
    const float t = done ? 1.0f : m_PhaseTime / kFadeTime;
    const float a = Easing::OutCubic(1, 0, t);
    const float s = Easing::OutQuint(1, 0, t);
    const int32_t n = m_BeamRenderers ? m_BeamRenderers->GetLength() : 0;
    for (int32_t i = 0; i < n; ++i) {
        Color c = m_BeamColors[i];
        c.a *= a;
        m_BeamRenderers[i]->set_color(c);
        // The beam narrows while it fades; transform 3 keeps its width.
        if (i != 3) {
            Vector3 scale = m_BeamScales[i];
            scale.x *= s;
            m_BeamTransforms[i]->set_localScale(scale);
        }
    }
    if (done)
        Stop();
}

void EnemyBehaviour083::Stop()
{
    m_Busy = false;
    if (m_BeamObject)
        m_BeamObject->SetActive(false);
    DropCollider();
}

void EnemyBehaviour083::OnBeamHit(Ref<Collider> self, Ref<Collider> other)
{
    (void)self;
    if (!other)
        return;
    if (other->m_Group == 2) {
        // A segment of the player's bomb: the bomb ignores the cancel.
        if (IClearable* clearable = dynamic_cast<IClearable*>(other->m_Owner.Get()))
            clearable->Cancel(false, 3, 0);
    } else if (other->m_Group == 6) {
        // A player shot: removed without an item, sparks where it died.
        if (IClearable* shot = dynamic_cast<IClearable*>(other->m_Owner.Get()))
            shot->Cancel(false, 3, 0);
        Ref<InGameControl> control = InGameSystem::GetStatics().control;
        if (control && control->holderParticles && InGameControl::GetStatics().emitTable) {
            const Vector3 c = other->m_Centre;
            control->EmitRotated(false, false, c.x, c.y, other->m_Angle + 180);
            control->EmitAt(c.x, c.y, other->m_Angle);
        }
    }
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::EnemyBehaviour083, "Game.InGame", "EnemyBehaviour083", [](TarnicClassBuilder& b) {
    using Game::InGame::EnemyBehaviour083;
    TarnicAddConstructor<EnemyBehaviour083>(b);
    b.Field("beamObject", &EnemyBehaviour083::m_BeamObject, kTarnicFieldPrivate);
    b.Field("beamRenderers", &EnemyBehaviour083::m_BeamRenderers, kTarnicFieldPrivate);
    b.Field("beamTransforms", &EnemyBehaviour083::m_BeamTransforms, kTarnicFieldPrivate);
    b.Field("beamColors", &EnemyBehaviour083::m_BeamColors, kTarnicFieldPrivate);
    b.Field("beamScales", &EnemyBehaviour083::m_BeamScales, kTarnicFieldPrivate);
    b.Field("particles", &EnemyBehaviour083::m_Particles, kTarnicFieldPrivate);
    b.Field("beamCollider", &EnemyBehaviour083::m_BeamCollider, kTarnicFieldPrivate);
    b.Field("hitHandler", &EnemyBehaviour083::m_HitHandler, kTarnicFieldPrivate);
    b.Field("sightRenderer", &EnemyBehaviour083::m_SightRenderer, kTarnicFieldPrivate);
    b.Field("phase", &EnemyBehaviour083::m_Phase);
    b.Field("phaseTime", &EnemyBehaviour083::m_PhaseTime);
    b.Field("noColliderReported", &EnemyBehaviour083::m_NoColliderReported, kTarnicFieldPrivate);
    TARNIC_METHOD(b, EnemyBehaviour083, Show);
    TARNIC_METHOD(b, EnemyBehaviour083, OnBeamHit);
})
