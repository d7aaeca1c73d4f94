#include "Game/framework/effects/PostEffectB.h"

#include "Game/framework/effects/EffectShaderNames.h"
#include "Game/framework/effects/EffectTextureSettings.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"

namespace Game {

void PostEffectB::Init()
{
    CreateMaterial();
    m_Material->SetFloat(tarnic_string_new("_VorlaAspect"), kAspect);
    m_OutValueId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaOutValue"));
    m_InValueId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaInValue"));
    m_CenterId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kVorlaCenter));
    m_EndValueId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaEndValue"));
    set_enabled(false);
}

void PostEffectB::SetCenter(VorlaEngine::Vector3 point)
{
    // The point is in viewport units of the 9:16 field, centred across the screen.
    m_Material->SetVector(m_CenterId, VorlaEngine::Vector4((point.x - 0.5f) * kAspect + 0.5f, point.y, point.z, 0));
}

void PostEffectB::Begin(VorlaEngine::Vector3 point)
{
    set_enabled(true);
    SetCenter(point);
    m_InValue = 0;
    m_OutValue = 0;
    m_InRunning = true;
    m_OutRunning = false;
    m_InTimer = 0;
    m_Material->SetFloat(m_InValueId, 0);
    m_Material->SetFloat(m_OutValueId, 0);
}

void PostEffectB::End(Ref<Callback> callback, VorlaEngine::Vector3 point)
{
    SetCenter(point);
    m_OutRunning = true;
    m_OutTimer = 0;
    m_Callback = callback;
}

float PostEffectB::GetValue() const
{
    return m_OutRunning ? m_InValue - m_OutValue : m_InValue;
}

void PostEffectB::SetParams(float outValue, float inValue, float endValue)
{
    m_Material->SetFloat(m_OutValueId, outValue);
    m_Material->SetFloat(m_InValueId, inValue);
    m_Material->SetFloat(m_EndValueId, endValue);
}

void PostEffectB::Update(float dt)
{
    if (!get_enabled())
        return;
    if (m_InRunning) {
        m_InTimer += dt;
        if (m_InTimer < kPhaseTime) {
            m_InValue = Easing::InQuart(0, 1, m_InTimer / kPhaseTime);
        } else {
            m_InValue = 1;
            m_InRunning = false;
        }
        m_Material->SetFloat(m_InValueId, m_InValue);
    }
    if (m_OutRunning) {
        m_OutTimer += dt;
        if (m_OutTimer < kPhaseTime) {
            m_OutValue = Easing::InQuart(0, 1, m_OutTimer / kPhaseTime);
        } else {
            m_OutRunning = false;
            m_InValue = 0;
            m_OutValue = 0;
            set_enabled(false);
            Ref<Callback> callback = m_Callback;
            m_Callback = nullptr;
            if (callback)
                callback->Invoke();
        }
        m_Material->SetFloat(m_OutValueId, m_OutValue);
    }
}

void PostEffectB::Stop()
{
    set_enabled(false);
    m_Material->SetFloat(m_EndValueId, 1);
}

void PostEffectB::OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination)
{
    VorlaEngine::Graphics::Blit(source, destination, m_Material, 0);
}

} // namespace Game

using Game::PostEffectB;

TARNIC_DEFINE_DELEGATE(Game::PostEffectB::Callback, "Game", "PostEffectCallback")

TARNIC_DEFINE_CLASS(Game::PostEffectB, "Game", "PostEffectB", [](TarnicClassBuilder& b) {
    b.Field("outValue", &PostEffectB::m_OutValue);
    b.Field("inValue", &PostEffectB::m_InValue);
    b.Field("outValueId", &PostEffectB::m_OutValueId);
    b.Field("inValueId", &PostEffectB::m_InValueId);
    b.Field("centerId", &PostEffectB::m_CenterId);
    b.Field("endValueId", &PostEffectB::m_EndValueId);
    b.Field("inRunning", &PostEffectB::m_InRunning);
    b.Field("outRunning", &PostEffectB::m_OutRunning);
    b.Field("inTimer", &PostEffectB::m_InTimer);
    b.Field("outTimer", &PostEffectB::m_OutTimer);
    b.Field("callback", &PostEffectB::m_Callback);
    TarnicAddConstructor<PostEffectB>(b);
    TARNIC_METHOD(b, PostEffectB, Init);
    TARNIC_METHOD(b, PostEffectB, Begin);
    TARNIC_METHOD(b, PostEffectB, End);
    TARNIC_METHOD(b, PostEffectB, GetValue);
    TARNIC_METHOD(b, PostEffectB, SetParams);
    TARNIC_METHOD(b, PostEffectB, Stop);
    TARNIC_METHOD(b, PostEffectB, OnRenderImage);
})
