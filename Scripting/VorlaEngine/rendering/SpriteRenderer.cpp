#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace VorlaEngine {

Ref<Sprite> SpriteRenderer::GetSprite_INTERNAL()
{
    typedef Sprite* (*Native)(SpriteRenderer*);
    return TARNIC_ICALL(Native, "VorlaEngine.SpriteRenderer::GetSprite_INTERNAL()")(this);
}

void SpriteRenderer::SetSprite_INTERNAL(Ref<Sprite> sprite)
{
    typedef void (*Native)(SpriteRenderer*, Sprite*);
    TARNIC_ICALL(Native, "VorlaEngine.SpriteRenderer::SetSprite_INTERNAL(VorlaEngine.Sprite)")(this, sprite.Get());
}

void SpriteRenderer::INTERNAL_get_color(Color& value)
{
    typedef void (*Native)(SpriteRenderer*, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.SpriteRenderer::INTERNAL_get_color(VorlaEngine.Color&)")(this, &value);
}

void SpriteRenderer::INTERNAL_set_color(Color& value)
{
    typedef void (*Native)(SpriteRenderer*, Color*);
    TARNIC_ICALL(Native, "VorlaEngine.SpriteRenderer::INTERNAL_set_color(VorlaEngine.Color&)")(this, &value);
}

} // namespace VorlaEngine

using VorlaEngine::SpriteRenderer;

TARNIC_DEFINE_CLASS(VorlaEngine::SpriteRenderer, "VorlaEngine", "SpriteRenderer", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, SpriteRenderer, get_sprite);
    TARNIC_METHOD(b, SpriteRenderer, set_sprite);
    TARNIC_METHOD(b, SpriteRenderer, get_color);
    TARNIC_METHOD(b, SpriteRenderer, set_color);
})
