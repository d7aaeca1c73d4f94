#include "Game/InGame/effects/OrbitRing.h"

#include <cmath>
#include <string>

#include "Game/InGame/effects/OrbitSatellite.h"
#include "Game/app/GameManager.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/text/SystemRandom.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/math/Color32.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Color32;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

OrbitRing::Statics& OrbitRing::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void OrbitRing::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.groupColors = Array<Color>::New(3);
    s.groupColors[0] = Color32::op_Implicit(Color32(0, 112, 57, 255));
    s.groupColors[1] = Color32::op_Implicit(Color32(57, 0, 112, 255));
    s.groupColors[2] = Color32::op_Implicit(Color32(112, 0, 0, 255));
}

OrbitRing::OrbitRing()
    : m_RadiusEven(42), m_RadiusOdd(45), m_Clockwise(false), m_SpinAngle(0), m_SpinSpeed(0), m_Spinning(false),
      m_Visible(false), m_Ready(false)
{
}

void OrbitRing::Init()
{
    m_RingObject = get_gameObject();
    m_RingTransform = get_transform();
    m_Random = TarnicNew<System::Random>(GameManager::GetStatics().StartMillisecond);
    m_Satellites = GetComponentsInChildren<OrbitSatellite>(false);
    const int32_t count = m_Satellites ? m_Satellites->get_Length() : 0;
    m_Ready = count == kSatelliteCount;
    for (int32_t i = 0; m_Ready && i < kSatelliteCount; ++i) {
        if (m_Satellites[i]->get_transform()->get_childCount() < 1)
            m_Ready = false;
    }
    if (!m_Ready) {
        // The set-up addresses places 0 to 23 and beams to the satellite eight ahead: a ring
        // authored otherwise is left hidden.
        const std::string message = "OrbitRing '" + tarnic_string_to_utf8(m_RingObject->get_name().Get()) +
                                    "': " + std::to_string(count) +
                                    " active satellites (each with a beam child), 24 expected";
        VorlaEngine::Debug::LogError(tarnic_string_new(message.c_str()), this);
        m_RingObject->SetActive(false);
        return;
    }
    m_GroupIndex = Array<int32_t>::New(kSatelliteCount);
    for (int32_t i = 0; i < kSatelliteCount; ++i) {
        const bool odd = (i & 1) != 0;
        m_Satellites[i]->Init(i, m_Satellites[(i + kGroupSize) % kSatelliteCount]->get_transform(), kAngleStep,
                              odd ? m_RadiusOdd : m_RadiusEven, odd ? kOddSpeedFactor : 1.0f);
        m_GroupIndex[i] = i / kGroupSize;
    }
    Reset(true);
}

void OrbitRing::Reset(bool visible)
{
    if (!m_Ready)
        return;
    for (int32_t i = 0; i < kSatelliteCount; ++i)
        m_Satellites[i]->StartOrbit(true);
    Stop(true);
    m_Spinning = false;
    m_SpinAngle = 0;
    m_SpinSpeed = 0;
    m_Visible = visible;
    m_RingObject->SetActive(visible);
}

void OrbitRing::Stop(bool keepRotation)
{
    if (!m_Ready)
        return;
    for (int32_t n = kSatelliteCount; n >= 2; --n) {
        const int32_t k = m_Random->Next(n);
        const int32_t swap = m_GroupIndex[k];
        m_GroupIndex[k] = m_GroupIndex[n - 1];
        m_GroupIndex[n - 1] = swap;
    }
    const Statics& s = GetStatics();
    for (int32_t k = 0; k < kSatelliteCount; ++k)
        m_Satellites[k]->SetColor(s.groupColors[m_GroupIndex[k]]);
    if (keepRotation)
        return;
    for (int32_t k = 0; k < kSatelliteCount; ++k)
        m_Satellites[k]->StartOrbit(false);
    m_SpinAngle = 0;
    m_Spinning = false;
    m_RingTransform->set_localRotation(Quaternion::get_identity());
}

void OrbitRing::Start()
{
    if (!m_Ready)
        return;
    const Statics& s = GetStatics();
    for (int32_t k = 0; k < kSatelliteCount; ++k) {
        m_Satellites[k]->StartConverge();
        m_Satellites[k]->SetColor(s.groupColors[k / kGroupSize]);
    }
    m_SpinSpeed = m_Clockwise ? kSpinStep : -kSpinStep;
    m_SpinAngle = 0;
    m_Spinning = true;
}

void OrbitRing::Update(float dt)
{
    if (!m_Ready || !m_Visible)
        return;
    for (int32_t k = 0; k < kSatelliteCount; ++k)
        m_Satellites[k]->RunStep(dt);
    for (int32_t k = 0; k < kSatelliteCount; ++k)
        m_Satellites[k]->PointAtTarget();
    if (m_Spinning) {
        m_SpinAngle = std::fmod(m_SpinAngle + m_SpinSpeed, 360.0f);
        m_RingTransform->set_localRotation(Quaternion::AngleAxis(m_SpinAngle, Vector3(0, 0, -1)));
    }
}

} // namespace Game::InGame

using Game::InGame::OrbitRing;

TARNIC_DEFINE_CLASS(Game::InGame::OrbitRing, "Game.InGame", "OrbitRing", [](TarnicClassBuilder& b) {
    typedef OrbitRing::Statics S;
    typedef OrbitRing R;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, groupColors);
    b.StaticConstructor(&OrbitRing::StaticConstructor);
    b.Field("radiusEven", &R::m_RadiusEven);
    b.Field("radiusOdd", &R::m_RadiusOdd);
    b.Field("clockwise", &R::m_Clockwise);
    b.Field("ringObject", &R::m_RingObject, kTarnicFieldPrivate);
    b.Field("ringTransform", &R::m_RingTransform, kTarnicFieldPrivate);
    b.Field("satellites", &R::m_Satellites, kTarnicFieldPrivate);
    b.Field("groupIndex", &R::m_GroupIndex, kTarnicFieldPrivate);
    b.Field("random", &R::m_Random, kTarnicFieldPrivate);
    b.Field("spinAngle", &R::m_SpinAngle, kTarnicFieldPrivate);
    b.Field("spinSpeed", &R::m_SpinSpeed, kTarnicFieldPrivate);
    b.Field("spinning", &R::m_Spinning, kTarnicFieldPrivate);
    b.Field("visible", &R::m_Visible, kTarnicFieldPrivate);
    b.Field("ready", &R::m_Ready, kTarnicFieldPrivate);
    TarnicAddConstructor<R>(b);
    TARNIC_METHOD(b, R, Init);
    TARNIC_METHOD(b, R, Reset);
    TARNIC_METHOD(b, R, Start);
    TARNIC_METHOD(b, R, Stop);
})
