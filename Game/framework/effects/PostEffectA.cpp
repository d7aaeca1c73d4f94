#include "Game/framework/effects/PostEffectA.h"

#include "Game/framework/effects/EffectTextureSettings.h"
#include "Game/framework/math/Easing.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"

namespace Game {

PostEffectA::PostEffectA()
{
    m_Strength = 0.2f;
}

void PostEffectA::Init()
{
    m_StrengthId = VorlaEngine::Shader::PropertyToID(tarnic_string_new("_VorlaStrength"));
    CreateMaterial();
    set_enabled(false);
}

void PostEffectA::Begin(float duration, float strength)
{
    set_enabled(true);
    m_Elapsed = 0;
    m_Duration = duration;
    m_Strength = strength;
    m_Material->SetFloat(m_StrengthId, strength);
}

void PostEffectA::Update(float dt)
{
    if (!get_enabled())
        return;
    m_Elapsed += dt;
    if (m_Elapsed >= m_Duration) {
        set_enabled(false);
        return;
    }
    m_Material->SetFloat(m_StrengthId, Easing::InQuint(m_Strength, 0, m_Elapsed / m_Duration));
}

void PostEffectA::Stop()
{
    m_Elapsed = 0;
    set_enabled(false);
}

void PostEffectA::OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination)
{
    source->set_wrapMode(kWrapClamp);
    VorlaEngine::Graphics::Blit(source, destination, m_Material, 0);
}

} // namespace Game

using Game::PostEffectA;

TARNIC_DEFINE_CLASS(Game::PostEffectA, "Game", "PostEffectA", [](TarnicClassBuilder& b) {
    b.Field("strengthId", &PostEffectA::m_StrengthId);
    b.Field("strength", &PostEffectA::m_Strength);
    b.Field("elapsed", &PostEffectA::m_Elapsed);
    b.Field("duration", &PostEffectA::m_Duration);
    TarnicAddConstructor<PostEffectA>(b);
    TARNIC_METHOD(b, PostEffectA, Init);
    TARNIC_METHOD(b, PostEffectA, Begin);
    TARNIC_METHOD(b, PostEffectA, Stop);
    TARNIC_METHOD(b, PostEffectA, OnRenderImage);
})
