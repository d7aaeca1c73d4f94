#include "Game/InGame/enemies/bosses/e/BossESprites.h"

#include <limits>

#include "Game/framework/math/Easing.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::SpriteRenderer;
using VorlaEngine::Transform;
using VorlaEngine::Vector3;

BossESprites::BossESprites()
    : m_TargetScale(1, 1, 1), m_StartScale(1.4f, 1.4f, 1.4f), m_GroupColor(1, 1, 1, 1), m_CurrentScale(1, 1, 1)
{
}

bool BossESprites::HasBothSprites()
{
    return m_Sprites && m_Sprites->GetLength() >= 2;
}

void BossESprites::Setup()
{
    m_GameObject = get_gameObject();
    m_Sprites = GetComponentsInChildren<SpriteRenderer>(true);
    const int32_t n = m_Sprites->GetLength();
    m_Transforms = Array<Ref<Transform>>::New(n);
    m_HomePositions = Array<Vector3>::New(n);
    m_Positions = Array<Vector3>::New(n);
    for (int32_t i = 0; i < n; ++i) {
        m_Transforms[i] = m_Sprites[i]->get_transform();
        m_HomePositions[i] = m_Transforms[i]->get_localPosition();
        m_Positions[i] = m_HomePositions[i];
    }
    if (n < 2)
        VorlaEngine::Debug::LogError(
            tarnic_string_new("BossESprites: the group needs two sprites; it will not animate"), m_GameObject);
    Ref<Transform> own = get_transform();
    own->SetParent(nullptr);
    own->set_localPosition(Vector3(0, 0, 0));
    Hide();
}

void BossESprites::Appear()
{
    if (!HasBothSprites())
        return;
    m_GameObject->SetActive(true);
    set_enabled(true);
    m_State = kFadingIn;
    m_Timer = 0;
    m_GroupColor.a = 0;
    m_Sprites[0]->set_color(m_GroupColor);
    Vector3 start = m_HomePositions[0];
    start.y -= 150.0f;
    m_Positions[0] = start;
    m_CurrentScale = m_StartScale;
    m_ScaleVelocity = Vector3(0, 0, 0);
    m_Transforms[0]->set_localScale(m_CurrentScale);
    m_Sprites[1]->set_enabled(false);
}

void BossESprites::SetColor()
{
    if (!HasBothSprites())
        return;
    m_Timer = 0;
    m_Sprites[1]->set_enabled(true);
    m_Sprites[1]->set_color(Color(1, 1, 1, 0));
    m_State = kRevealing;
}

void BossESprites::Animate(float dt)
{
    if (!get_enabled() || !HasBothSprites())
        return;
    if (m_State == kFadingIn) {
        m_Timer += dt;
        if (m_Timer < kFadeTime) {
            m_GroupColor.a = Easing::InOutQuad(0, 1, m_Timer * 0.25f);
        } else {
            m_GroupColor.a = 1;
            m_State = kIdle;
        }
        for (int32_t i = 0; i < m_Sprites->GetLength(); ++i)
            m_Sprites[i]->set_color(m_GroupColor);
    } else if (m_State == kRevealing) {
        m_Timer += dt;
        Ref<Transform> second = m_Transforms[1];
        if (m_Timer < kRevealTime) {
            const float d = Easing::OutSine(0, 1, m_Timer);
            m_Sprites[1]->set_color(Color(1, 1, 1, d));
            second->set_localPosition(Vector3(Easing::Linear(-50, -18, d), 0, 0));
        } else {
            m_Sprites[1]->set_color(Color(1, 1, 1, 1));
        }
        Vector3 at = second->get_localPosition();
        at.x += kDriftSpeed * dt;
        second->set_localPosition(at);
    }
    Vector3 first = m_Positions[0];
    first.y += kRiseSpeed * dt;
    m_Positions[0] = first;
    m_Transforms[0]->set_localPosition(first);
    Vector3 target = m_TargetScale;
    MathUtil::SmoothDampVector3(m_CurrentScale, target, m_ScaleVelocity, kScaleSmoothTime, dt,
                                std::numeric_limits<float>::infinity());
    m_Transforms[0]->set_localScale(m_CurrentScale);
}

void BossESprites::Hide()
{
    if (VorlaEngine::Object::op_Implicit(m_GameObject))
        m_GameObject->SetActive(false);
    set_enabled(false);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::BossESprites, "Game.InGame", "BossESprites", [](TarnicClassBuilder& b) {
    using Game::InGame::BossESprites;
    TarnicAddConstructor<BossESprites>(b);
    b.Field("targetScale", &BossESprites::m_TargetScale);
    b.Field("startScale", &BossESprites::m_StartScale);
    b.Field("gameObject", &BossESprites::m_GameObject, kTarnicFieldPrivate);
    b.Field("sprites", &BossESprites::m_Sprites, kTarnicFieldPrivate);
    b.Field("transforms", &BossESprites::m_Transforms, kTarnicFieldPrivate);
    b.Field("homePositions", &BossESprites::m_HomePositions, kTarnicFieldPrivate);
    b.Field("positions", &BossESprites::m_Positions, kTarnicFieldPrivate);
    b.Field("state", &BossESprites::m_State);
    b.Field("timer", &BossESprites::m_Timer);
    b.Field("groupColor", &BossESprites::m_GroupColor);
    b.Field("currentScale", &BossESprites::m_CurrentScale);
    b.Field("scaleVelocity", &BossESprites::m_ScaleVelocity);
    TARNIC_METHOD(b, BossESprites, Setup);
    TARNIC_METHOD(b, BossESprites, Appear);
    TARNIC_METHOD(b, BossESprites, SetColor);
    TARNIC_METHOD(b, BossESprites, Animate);
    TARNIC_METHOD(b, BossESprites, Hide);
})
