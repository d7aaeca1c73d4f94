#include "Game/framework/states/RendererInfo.h"
#include "Game/framework/states/SelfDestroyer.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game {

bool RendererInfo::IsRendererEnabled()
{
    return m_Renderer->get_enabled();
}

void SelfDestroyer::DestroyNow()
{
    VorlaEngine::Object::DestroyImmediate(get_gameObject());
}

} // namespace Game

using Game::RendererInfo;
using Game::SelfDestroyer;

TARNIC_DEFINE_CLASS(Game::RendererInfo, "Game", "RendererInfo", [](TarnicClassBuilder& b) {
    b.Field("renderer", &RendererInfo::m_Renderer);
    b.Field("factor", &RendererInfo::m_Factor);
    TARNIC_METHOD(b, RendererInfo, GetFactor);
    TARNIC_METHOD(b, RendererInfo, IsRendererEnabled);
})
TARNIC_DEFINE_CLASS(Game::SelfDestroyer, "Game", "SelfDestroyer",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, SelfDestroyer, DestroyNow); })
