#include "Game/framework/effects/PostEffectD.h"

#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"

namespace Game {

using VorlaEngine::Vector4;

namespace {
const char kCenterName[] = "_VorlaRippleCenter";
const char kStrengthName[] = "_VorlaRippleStrength";
} // namespace

PostEffectD::PostEffectD()
{
    m_Amplitude = Vector4(0.01f, 0.01f, 0, 0);
}

void PostEffectD::Init()
{
    CreateMaterial();
    m_Material->SetVector(tarnic_string_new(kCenterName), Vector4(0.5f, 0.5f, 0, 0));
    set_enabled(false);
}

void PostEffectD::SetCenter(VorlaEngine::Vector3 point)
{
    m_Material->SetVector(tarnic_string_new(kCenterName), Vector4(point.x, point.y, point.z, 0));
}

void PostEffectD::PushStrength()
{
    m_Material->SetVector(tarnic_string_new(kStrengthName), m_Amplitude * m_Value);
}

void PostEffectD::Begin(VorlaEngine::Vector3 point, float duration)
{
    SetCenter(point);
    m_Value = 0;
    m_Amplitude.x = 0.01f;
    m_Amplitude.y = 0.01f;
    m_Duration = duration;
    m_Phase = 1;
    // A new ripple rises its full time also after an earlier one ran out.
    m_Timer = 0;
    set_enabled(true);
}

void PostEffectD::Set(VorlaEngine::Vector3 point, float value, float amplitude)
{
    m_Value = value;
    SetCenter(point);
    m_Amplitude.x = amplitude;
    m_Amplitude.y = amplitude;
    m_Phase = 0;
    PushStrength();
}

void PostEffectD::Update(float dt)
{
    if (!get_enabled())
        return;
    m_Timer += dt;
    if (m_Phase == 1) {
        if (m_Timer < kRiseTime) {
            m_Value = Easing::InQuad(0, 1, m_Timer / kRiseTime);
        } else {
            m_Value = 1;
            m_Timer -= kRiseTime;
            m_Phase = 2;
        }
    }
    if (m_Phase == 2) {
        if (m_Timer < m_Duration) {
            m_Value = Easing::OutQuad(1, 0, m_Timer / m_Duration);
        } else {
            m_Value = 0;
            m_Phase = 0;
            set_enabled(false);
        }
    }
    PushStrength();
}

void PostEffectD::Stop()
{
    set_enabled(false);
    m_Phase = 0;
    m_Value = 0;
}

void PostEffectD::OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination)
{
    VorlaEngine::Graphics::Blit(source, destination, m_Material);
}

} // namespace Game

using Game::PostEffectD;

TARNIC_DEFINE_CLASS(Game::PostEffectD, "Game", "PostEffectD", [](TarnicClassBuilder& b) {
    b.Field("value", &PostEffectD::m_Value);
    b.Field("timer", &PostEffectD::m_Timer);
    b.Field("duration", &PostEffectD::m_Duration);
    b.Field("phase", &PostEffectD::m_Phase);
    b.Field("amplitude", &PostEffectD::m_Amplitude);
    TarnicAddConstructor<PostEffectD>(b);
    TARNIC_METHOD(b, PostEffectD, Init);
    TARNIC_METHOD(b, PostEffectD, Begin);
    TARNIC_METHOD(b, PostEffectD, Set);
    TARNIC_METHOD(b, PostEffectD, Stop);
    TARNIC_METHOD(b, PostEffectD, OnRenderImage);
})
