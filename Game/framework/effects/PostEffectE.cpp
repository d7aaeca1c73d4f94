#include "Game/framework/effects/PostEffectE.h"

#include "Game/framework/core/GameConfig.h"
#include "Game/framework/effects/EffectShaderNames.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"

namespace Game {

namespace {
const int32_t kDepthTextureMode = 2;
} // namespace

PostEffectE::PostEffectE()
{
    m_UseMaterial = true;
    m_DefaultColor = GameConfig::GetStatics().colorBlack;
    m_DefaultValue = 0.65f;
    m_CurrentValue = 1.0f;
}

void PostEffectE::Init()
{
    m_ColorId = VorlaEngine::Shader::PropertyToID(tarnic_string_new(kVorlaTint));
    m_ValueId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaOverlayValue"));
    // A prefab that gives only the shader gets the material made from it.
    if (!m_Material)
        CreateMaterial();
    if (Ref<VorlaEngine::Camera> camera = GetComponent<VorlaEngine::Camera>())
        camera->set_depthTextureMode(kDepthTextureMode);
    m_CurrentColor = m_DefaultColor;
    m_CurrentValue = m_DefaultValue;
    m_Material->SetColor(m_ColorId, m_CurrentColor);
    m_Material->SetFloat(m_ValueId, m_CurrentValue);
}

void PostEffectE::Reset()
{
    m_Material->SetColor(m_ColorId, m_DefaultColor);
    m_Material->SetFloat(m_ValueId, m_DefaultValue);
}

void PostEffectE::SetColor(VorlaEngine::Color color)
{
    m_CurrentColor = color;
    m_Material->SetColor(m_ColorId, color);
}

void PostEffectE::SetValue(float value)
{
    m_CurrentValue = value;
    m_Material->SetFloat(m_ValueId, value);
}

void PostEffectE::OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination)
{
    if (m_UseMaterial)
        VorlaEngine::Graphics::Blit(source, destination, m_Material, 0);
    else
        VorlaEngine::Graphics::Blit(source, destination);
}

} // namespace Game

using Game::PostEffectE;

TARNIC_DEFINE_CLASS(Game::PostEffectE, "Game", "PostEffectE", [](TarnicClassBuilder& b) {
    b.Field("useMaterial", &PostEffectE::m_UseMaterial);
    b.Field("defaultColor", &PostEffectE::m_DefaultColor);
    b.Field("defaultValue", &PostEffectE::m_DefaultValue);
    b.Field("currentColor", &PostEffectE::m_CurrentColor);
    b.Field("currentValue", &PostEffectE::m_CurrentValue);
    b.Field("colorId", &PostEffectE::m_ColorId);
    b.Field("valueId", &PostEffectE::m_ValueId);
    TarnicAddConstructor<PostEffectE>(b);
    TARNIC_METHOD(b, PostEffectE, Start);
    TARNIC_METHOD(b, PostEffectE, Init);
    TARNIC_METHOD(b, PostEffectE, Reset);
    TARNIC_METHOD(b, PostEffectE, GetColor);
    TARNIC_METHOD(b, PostEffectE, SetColor);
    TARNIC_METHOD(b, PostEffectE, GetValue);
    TARNIC_METHOD(b, PostEffectE, SetValue);
    TARNIC_METHOD(b, PostEffectE, OnRenderImage);
})
