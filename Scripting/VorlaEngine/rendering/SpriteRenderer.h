// VorlaEngine.SpriteRenderer: the renderer drawing one sprite, tinted by a colour.
#pragma once

#include "Scripting/VorlaEngine/rendering/Renderer.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace VorlaEngine {

class SpriteRenderer : public Renderer
{
    TARNIC_CLASS(SpriteRenderer, Renderer)
    // Null when no sprite is set or the sprite is gone.
    Ref<Sprite> get_sprite() { return GetSprite_INTERNAL(); }
    void set_sprite(Ref<Sprite> value) { SetSprite_INTERNAL(value); }
    Color get_color()
    {
        Color value = {};
        INTERNAL_get_color(value);
        return value;
    }
    void set_color(Color value) { INTERNAL_set_color(value); }

    Ref<Sprite> GetSprite_INTERNAL();
    void SetSprite_INTERNAL(Ref<Sprite> sprite);
    void INTERNAL_get_color(Color& value);
    void INTERNAL_set_color(Color& value);
};

} // namespace VorlaEngine
