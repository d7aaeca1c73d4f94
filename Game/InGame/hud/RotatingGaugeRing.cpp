#include "Game/InGame/hud/RotatingGaugeRing.h"

#include <algorithm>

#include "Game/InGame/hud/SpriteGauge.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

const Vector3 kViewAxis(0, 0, -1);
constexpr int32_t kPairSize = 2;

void ForPair(const Ref<Array<Ref<SpriteGauge>>>& pair, void (SpriteGauge::*op)())
{
    for (int32_t i = 0; pair && i < pair->get_Length(); ++i)
        (pair[i].Get()->*op)();
}

void ColorPair(const Ref<Array<Ref<SpriteGauge>>>& pair, float grey)
{
    for (int32_t i = 0; pair && i < pair->get_Length(); ++i)
        pair[i]->SetColor(grey, grey, grey);
}

} // namespace

RotatingGaugeRing::RotatingGaugeRing()
    : m_State(kIdle), m_SpinSpeed(kSpinSpeed), m_IsPaused(false), m_SwitchTimer(0), m_FromAngle(0), m_ToAngle(0),
      m_SpinAngle(0)
{
    m_PlayingSet = Array<Ref<SpriteGauge>>::New(kPairSize);
    m_PausedSet = Array<Ref<SpriteGauge>>::New(kPairSize);
}

void RotatingGaugeRing::Init()
{
    m_Rotor->set_localRotation(Quaternion::get_identity());
    m_Sets = Array<Ref<Array<Ref<SpriteGauge>>>>::New(2);
    m_Sets[0] = m_PlayingSet;
    m_Sets[1] = m_PausedSet;
    for (int32_t s = 0; s < 2; ++s) {
        for (int32_t i = 0; i < m_Sets[s]->get_Length(); ++i)
            m_Sets[s][i]->Build(kSwitchTime);
    }
    m_IsPaused = false;
    m_Current = m_PlayingSet;
    ForPair(m_Current, &SpriteGauge::Show);
    m_Next = nullptr;
    m_SpinAngle = 0;
}

void RotatingGaugeRing::Reset()
{
    m_Rotor->set_localRotation(Quaternion::get_identity());
    // A stage restarted while the paused pair was up (or folding) starts from the playing
    // look: the paused pair hidden, the pointer home, no switch running.
    ForPair(m_PausedSet, &SpriteGauge::Hide);
    if (m_Pointer)
        m_Pointer->set_localRotation(Quaternion::get_identity());
    m_State = kIdle;
    m_IsPaused = false;
    m_Current = m_PlayingSet;
    m_SpinSpeed = kSpinSpeed;
    ColorPair(m_Current, 1);
    ForPair(m_Current, &SpriteGauge::Show);
    m_Next = nullptr;
    m_SpinAngle = 0;
}

bool RotatingGaugeRing::StepPair(const Ref<Array<Ref<SpriteGauge>>>& pair, float dt)
{
    bool running = false;
    for (int32_t i = 0; pair && i < pair->get_Length(); ++i)
        running = pair[i]->Step(dt) || running;
    return running;
}

void RotatingGaugeRing::Update(float dt)
{
    m_SpinAngle += m_SpinSpeed * dt;
    m_Rotor->set_localRotation(Quaternion::AngleAxis(m_SpinAngle, kViewAxis));
    if (m_State == kFolding) {
        m_SwitchTimer += dt;
        const float t = std::min(m_SwitchTimer / kSwitchTime, 1.0f);
        if (m_Pointer)
            m_Pointer->set_localRotation(Quaternion::AngleAxis(Easing::OutQuad(m_FromAngle, m_ToAngle, t), kViewAxis));
        if (!StepPair(m_Current, dt)) {
            m_Current = m_Next;
            m_Next = nullptr;
            ForPair(m_Current, &SpriteGauge::BeginExpand);
            m_State = kUnfolding;
        }
    } else if (m_State == kUnfolding) {
        if (!StepPair(m_Current, dt))
            m_State = kIdle;
    }
}

void RotatingGaugeRing::BeginSwitch(const Ref<Array<Ref<SpriteGauge>>>& from, const Ref<Array<Ref<SpriteGauge>>>& to,
                                    float fromAngle, float toAngle)
{
    m_Current = from;
    ForPair(m_Current, &SpriteGauge::BeginCollapse);
    m_Next = to;
    m_State = kFolding;
    m_SwitchTimer = 0;
    m_FromAngle = fromAngle;
    m_ToAngle = toAngle;
}

void RotatingGaugeRing::SwitchSet(bool toPaused)
{
    if (toPaused) {
        if (m_IsPaused)
            return;
        BeginSwitch(m_PlayingSet, m_PausedSet, 0, kPausedAngle);
        m_IsPaused = true;
        m_SpinSpeed = -kSpinSpeed;
    } else {
        if (!m_IsPaused)
            return;
        BeginSwitch(m_PausedSet, m_PlayingSet, kPausedAngle, 0);
        m_IsPaused = false;
        m_SpinSpeed = kSpinSpeed;
    }
}

void RotatingGaugeRing::SetActive(bool active)
{
    if (!active) {
        m_SpinSpeed = 0;
        ColorPair(m_Current, 0.5f);
        return;
    }
    // The opposite sense of the one a switch sets.
    m_SpinSpeed = m_IsPaused ? kSpinSpeed : -kSpinSpeed;
    ColorPair(m_Current, 1);
}

} // namespace Game::InGame

using Game::InGame::RotatingGaugeRing;

TARNIC_DEFINE_CLASS(Game::InGame::RotatingGaugeRing, "Game.InGame", "RotatingGaugeRing", [](TarnicClassBuilder& b) {
    typedef RotatingGaugeRing R;
    b.Field("rotor", &R::m_Rotor);
    b.Field("pointer", &R::m_Pointer);
    b.Field("playingSet", &R::m_PlayingSet);
    b.Field("pausedSet", &R::m_PausedSet);
    b.Field("state", &R::m_State, kTarnicFieldPrivate);
    b.Field("current", &R::m_Current, kTarnicFieldPrivate);
    b.Field("next", &R::m_Next, kTarnicFieldPrivate);
    b.Field("spinSpeed", &R::m_SpinSpeed, kTarnicFieldPrivate);
    b.Field("isPaused", &R::m_IsPaused, kTarnicFieldPrivate);
    b.Field("switchTimer", &R::m_SwitchTimer, kTarnicFieldPrivate);
    b.Field("fromAngle", &R::m_FromAngle, kTarnicFieldPrivate);
    b.Field("toAngle", &R::m_ToAngle, kTarnicFieldPrivate);
    b.Field("spinAngle", &R::m_SpinAngle, kTarnicFieldPrivate);
    TarnicAddConstructor<R>(b);
    TARNIC_METHOD(b, R, Init);
    TARNIC_METHOD(b, R, Reset);
    TARNIC_METHOD(b, R, SwitchSet);
    TARNIC_METHOD(b, R, SetActive);
})
