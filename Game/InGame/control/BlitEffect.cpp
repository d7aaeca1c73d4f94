#include "Game/InGame/control/BlitEffect.h"

#include "Game/InGame/control/InGameControl.h"
#include "Game/InGame/system/InGameSystem.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Graphics.h"

namespace Game {

void BlitEffect::OnRenderImage(Ref<VorlaEngine::RenderTexture> source, Ref<VorlaEngine::RenderTexture> destination)
{
    VorlaEngine::Graphics::Blit(source, destination, m_Material, 0);
}

void ScreenBlitter::Render()
{
    Ref<InGame::InGameControl> control = InGame::InGameSystem::GetStatics().control;
    if (!control || !control->renderTexture)
        return;
    // Without a material of its own the texture is copied as it is.
    if (!VorlaEngine::Object::op_Implicit(m_Material)) {
        VorlaEngine::Graphics::Blit(control->renderTexture, nullptr);
        return;
    }
    VorlaEngine::Graphics::Blit(control->renderTexture, nullptr, m_Material, 0);
}

void ScreenBlitter::Disable()
{
    set_enabled(false);
}

} // namespace Game

TARNIC_DEFINE_CLASS(Game::BlitEffect, "Game", "BlitEffect", [](TarnicClassBuilder& b) {
    b.Field("material", &Game::BlitEffect::m_Material);
    TarnicAddConstructor<Game::BlitEffect>(b);
    TARNIC_METHOD(b, Game::BlitEffect, OnRenderImage);
})

TARNIC_DEFINE_CLASS(Game::ScreenBlitter, "Game", "ScreenBlitter", [](TarnicClassBuilder& b) {
    b.Field("material", &Game::ScreenBlitter::m_Material);
    TarnicAddConstructor<Game::ScreenBlitter>(b);
    TARNIC_METHOD(b, Game::ScreenBlitter, Render);
    TARNIC_METHOD(b, Game::ScreenBlitter, Disable);
    TARNIC_METHOD(b, Game::ScreenBlitter, OnPreRender);
})
