#include "Game/framework/debug/FrameRateMeter.h"

#include "Game/framework/debug/DebugTools.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/text/StringBuilder.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"

namespace Game {

using VorlaEngine::Camera;
using VorlaEngine::Time;
using VorlaEngine::Vector2;

FrameRateMeter::FrameRateMeter()
{
    m_Log = TarnicNew<System::Text::StringBuilder>(kLogCapacity);
}

FrameRateMeter::MeterStatics& FrameRateMeter::GetMeterStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<MeterStatics*>(klass->m_StaticFields);
}

void FrameRateMeter::StaticConstructor()
{
    MeterStatics& s = *static_cast<MeterStatics*>(StaticClass()->m_StaticFields);
    s.statisticsFormat = tarnic_string_new(kStatisticsFormat);
}

void FrameRateMeter::Register()
{
    ++GetMeterStatics().instanceCount;
    if (!DebugTools::IsDebugBuild() || !Create(true, get_gameObject()))
        VorlaEngine::Object::Destroy(get_gameObject());
}

void FrameRateMeter::Unregister()
{
    if (--GetMeterStatics().instanceCount <= 0)
        Release();
}

void FrameRateMeter::Begin()
{
    Camera::Statics& cameras = Camera::GetStatics();
    cameras.onPreCull = TarnicNewDelegate<Camera::CameraCallback, &FrameRateMeter::OnPreCullCamera>(this);
    cameras.onPostRender = TarnicNewDelegate<Camera::CameraCallback, &FrameRateMeter::OnPostRenderCamera>(this);
    m_Log->set_Length(0);
    m_LogLabel->set_text(System::String::get_Empty());
}

void FrameRateMeter::OnPreCullCamera(Ref<Camera>)
{
    // Only the first culling after an update measures the update share.
    if (!m_Measuring)
        return;
    m_Measuring = false;
    const float now = Time::get_realtimeSinceStartup();
    m_UpdateTime = now - m_UpdateEndTime;
    m_RenderStartTime = now;
}

void FrameRateMeter::OnPostRenderCamera(Ref<Camera>)
{
    // Every camera's end overwrites it: the last camera's counts.
    m_RenderTime = Time::get_realtimeSinceStartup() - m_RenderStartTime;
}

void FrameRateMeter::Tick()
{
    m_DeltaSum += Time::get_unscaledDeltaTime();
    const float rate = static_cast<float>(VorlaEngine::Application::get_targetFrameRate());
    const float u = m_UpdateTime / (1.0f / rate);
    const float r = m_RenderTime / (1.0f / rate);
    if (Time::get_frameCount() % kStatisticsInterval == 0) {
        m_DeltaSum /= static_cast<float>(kStatisticsInterval);
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(5);
        args[0] = TarnicBox(1.0f / m_DeltaSum);
        args[1] = TarnicBox(u * 100.0f);
        args[2] = TarnicBox(r * 100.0f);
        const float mebibyte = 1.0f / 1048576.0f;
        args[3] = TarnicBox(static_cast<float>(static_cast<uint32_t>(NativeGetResidentMemory())) * mebibyte);
        args[4] = TarnicBox(static_cast<float>(static_cast<uint32_t>(NativeGetFreeMemory())) * mebibyte);
        m_StatisticsLabel->set_text(System::String::Format(GetMeterStatics().statisticsFormat, args));
        m_DeltaSum = 0.0f;
    }
    m_UpdateBar->set_sizeDelta(Vector2(kBarWidth, u * kBudgetHeight));
    m_RenderBar->set_sizeDelta(Vector2(kBarWidth, r * kBudgetHeight));
    m_RenderBar->set_anchoredPosition(Vector2(0.0f, u * kBudgetHeight));
    m_Measuring = true;
    m_UpdateEndTime = Time::get_realtimeSinceStartup();
    m_LogLabel->set_text(m_Log->ToString());
    m_Log->set_Length(0);
}

void FrameRateMeter::Log(Ref<System::String> text)
{
    m_Log->AppendLine(text);
}

int32_t FrameRateMeter::NativeGetResidentMemory()
{
    return TARNIC_ICALL(int32_t(*)(), "Game.FrameRateMeter::NativeGetResidentMemory()")();
}

int32_t FrameRateMeter::NativeGetFreeMemory()
{
    return TARNIC_ICALL(int32_t(*)(), "Game.FrameRateMeter::NativeGetFreeMemory()")();
}

int32_t FrameRateMeter::NativeGetUserTimeMs()
{
    return TARNIC_ICALL(int32_t(*)(), "Game.FrameRateMeter::NativeGetUserTimeMs()")();
}

int32_t FrameRateMeter::NativeGetSystemTimeMs()
{
    return TARNIC_ICALL(int32_t(*)(), "Game.FrameRateMeter::NativeGetSystemTimeMs()")();
}

} // namespace Game

using Game::FrameRateMeter;

TARNIC_DEFINE_CLASS(Game::FrameRateMeter, "Game", "FrameRateMeter", [](TarnicClassBuilder& b) {
    b.Field("statisticsLabel", &FrameRateMeter::m_StatisticsLabel);
    b.Field("updateBar", &FrameRateMeter::m_UpdateBar);
    b.Field("renderBar", &FrameRateMeter::m_RenderBar);
    b.Field("logLabel", &FrameRateMeter::m_LogLabel);
    b.Field("deltaSum", &FrameRateMeter::m_DeltaSum, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("updateEndTime", &FrameRateMeter::m_UpdateEndTime, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("renderStartTime", &FrameRateMeter::m_RenderStartTime, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("updateTime", &FrameRateMeter::m_UpdateTime, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("renderTime", &FrameRateMeter::m_RenderTime, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("measuring", &FrameRateMeter::m_Measuring, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("log", &FrameRateMeter::m_Log, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Statics<FrameRateMeter::MeterStatics>();
    TARNIC_STATIC_FIELD(b, FrameRateMeter::MeterStatics, instanceCount, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, FrameRateMeter::MeterStatics, statisticsFormat, kTarnicFieldPrivate);
    b.StaticConstructor(&FrameRateMeter::StaticConstructor);
    TARNIC_METHOD(b, FrameRateMeter, Register);
    TARNIC_METHOD(b, FrameRateMeter, Unregister);
    TARNIC_METHOD(b, FrameRateMeter, Begin);
    TARNIC_METHOD(b, FrameRateMeter, Tick);
    TARNIC_METHOD(b, FrameRateMeter, Log);
    TARNIC_METHOD(b, FrameRateMeter, Awake);
    TARNIC_METHOD(b, FrameRateMeter, OnDestroy);
    TARNIC_METHOD(b, FrameRateMeter, Start);
    TARNIC_METHOD(b, FrameRateMeter, LateUpdate);
    TARNIC_METHOD(b, FrameRateMeter, OnPreCullCamera);
    TARNIC_METHOD(b, FrameRateMeter, OnPostRenderCamera);
    TARNIC_METHOD(b, FrameRateMeter, NativeGetResidentMemory);
    TARNIC_METHOD(b, FrameRateMeter, NativeGetFreeMemory);
    TARNIC_METHOD(b, FrameRateMeter, NativeGetUserTimeMs);
    TARNIC_METHOD(b, FrameRateMeter, NativeGetSystemTimeMs);
})
