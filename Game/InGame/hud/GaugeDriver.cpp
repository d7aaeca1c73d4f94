#include "Game/InGame/hud/GaugeDriver.h"

#include <limits>

#include "Game/InGame/hud/SpriteGauge.h"
#include "Game/InGame/system/DirectionTable.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/math/MathUtil.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game {

using InGame::SpriteGauge;

GaugeDriver::Statics& GaugeDriver::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GaugeDriver::StaticConstructor()
{
    static const float kSpeeds[kLevels] = {20, 40, 60, 90, 120, 180};
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.speeds = Array<float>::New(kLevels);
    for (int32_t i = 0; i < kLevels; ++i)
        s.speeds[i] = kSpeeds[i];
}

GaugeDriver::GaugeDriver()
{
    m_Clockwise = true;
    m_LevelGauges = Array<Ref<SpriteGauge>>::New(kLevels);
    m_Speed = 20;
}

float GaugeDriver::SpeedOf(int32_t level)
{
    const float speed = GetStatics().speeds[level];
    return m_Clockwise ? speed : -speed;
}

void GaugeDriver::Init()
{
    m_Dial->set_localRotation(GameConfig::GetStatics().rotationIdentity);
    for (int32_t i = 0; i < kLevels; ++i)
        m_LevelGauges[i]->Build(kTransitionTime);
    m_SpecialGauge->Build(kTransitionTime);
    m_CurrentGauge = m_LevelGauges[0];
    m_CurrentGauge->Show();
}

void GaugeDriver::Reset()
{
    m_CurrentGauge->Hide();
    m_CurrentGauge = m_LevelGauges[0];
    m_CurrentGauge->Show();
    m_NextGauge = nullptr;
    m_Speed = m_TargetSpeed = SpeedOf(0);
    m_SpeedVelocity = 0;
    m_State = kIdle;
    m_Special = false;
}

void GaugeDriver::SetLevel(int32_t level, bool special)
{
    if (m_Special && special)
        return;
    m_CurrentGauge->SetLayout();
    m_Special = special;
    m_NextGauge = special ? m_SpecialGauge : m_LevelGauges[level];
    m_TargetSpeed = SpeedOf(level);
    m_State = kDisappearing;
}

void GaugeDriver::Update(float dt)
{
    MathUtil::SmoothDamp(m_Speed, m_SpeedVelocity, m_TargetSpeed, kSmoothTime, dt,
                         std::numeric_limits<float>::infinity());
    m_Dial->Rotate(InGame::DirectionTable::GetStatics().rotationAxis, m_Speed * dt);
    if (m_State == kDisappearing) {
        if (!m_CurrentGauge->SetValue(dt)) {
            m_CurrentGauge = m_NextGauge;
            m_NextGauge = nullptr;
            m_CurrentGauge->SetValueInstant();
            m_State = kAppearing;
        }
    } else if (m_State == kAppearing) {
        if (!m_CurrentGauge->SetValue(dt))
            m_State = kIdle;
    }
}

} // namespace Game

using Game::GaugeDriver;

TARNIC_DEFINE_CLASS(Game::GaugeDriver, "Game", "GaugeDriver", [](TarnicClassBuilder& b) {
    typedef GaugeDriver::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, speeds);
    b.StaticConstructor(&GaugeDriver::StaticConstructor);
    b.Field("dial", &GaugeDriver::m_Dial);
    b.Field("clockwise", &GaugeDriver::m_Clockwise);
    b.Field("levelGauges", &GaugeDriver::m_LevelGauges);
    b.Field("specialGauge", &GaugeDriver::m_SpecialGauge);
    b.Field("state", &GaugeDriver::m_State);
    b.Field("currentGauge", &GaugeDriver::m_CurrentGauge);
    b.Field("nextGauge", &GaugeDriver::m_NextGauge);
    b.Field("speed", &GaugeDriver::m_Speed);
    b.Field("targetSpeed", &GaugeDriver::m_TargetSpeed);
    b.Field("speedVelocity", &GaugeDriver::m_SpeedVelocity);
    b.Field("special", &GaugeDriver::m_Special);
    TarnicAddConstructor<GaugeDriver>(b);
    TARNIC_METHOD(b, GaugeDriver, Init);
    TARNIC_METHOD(b, GaugeDriver, Reset);
    TARNIC_METHOD(b, GaugeDriver, SetLevel);
})
