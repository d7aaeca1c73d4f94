#include "Game/framework/effects/PostEffect.h"

#include "Game/framework/effects/EffectTextureSettings.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game {

void PostEffect::Start()
{
    set_enabled(false);
}

void PostEffect::CreateMaterial()
{
    m_Material = TarnicNew<VorlaEngine::Material>(m_Shader);
    m_Material->set_hideFlags(kEffectHideFlags);
}

void PostEffect::DestroyMaterial()
{
    if (m_Material)
        VorlaEngine::Object::Destroy(m_Material);
    m_Material = nullptr;
}

void PostEffect::Release()
{
    DestroyMaterial();
    set_enabled(false);
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::PostEffect, "Game", "PostEffect", [](TarnicClassBuilder& b) {
    b.Field("shader", &Game::PostEffect::m_Shader);
    b.Field("material", &Game::PostEffect::m_Material);
    TARNIC_METHOD(b, Game::PostEffect, Start);
    TARNIC_METHOD(b, Game::PostEffect, Release);
})
