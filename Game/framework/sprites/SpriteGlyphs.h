// The glyph objects of the sprite number texts: measuring the widest digit sprite, making
// one child object with its own sprite renderer per glyph, shifting laid-out glyphs and
// destroying them again.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {
class Component;
class Material;
class Sprite;
class SpriteRenderer;
class Transform;
} // namespace VorlaEngine

namespace Game::SpriteGlyphs {

// The renderer settings every new glyph gets.
struct GlyphStyle
{
    int32_t layer;
    Ref<VorlaEngine::Material> material;
    int32_t sortingLayerId;
    int32_t sortingOrder;
};

// The largest rectangle width of the non-null sprites, starting from `widest`.
float Widest(Ref<Array<Ref<VorlaEngine::Sprite>>> sprites, float widest);

// A disabled glyph object named `name`, showing `sprite`, parented to `parent` without
// keeping its world position; stores its renderer and transform at `index`.
void MakeGlyph(Ref<System::String> name, const GlyphStyle& style, Ref<VorlaEngine::Sprite> sprite,
               Ref<VorlaEngine::Transform> parent, Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> renderers,
               Ref<Array<Ref<VorlaEngine::Transform>>> transforms, int32_t index);

// Destroys at once the object of every transform that is still alive.
void DestroyAll(Ref<Array<Ref<VorlaEngine::Transform>>> transforms);

// Destroys at once every object below `owner`'s object whose name holds `literal` (the
// owner's own object is kept).
void DestroyNamed(Ref<VorlaEngine::Component> owner, const char* literal);

// The colour, sorting layer or sorting order of every renderer.
void SetColor(Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> renderers, VorlaEngine::Color color);
void SetSortingLayerId(Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> renderers, int32_t id);
void SetSortingOrder(Ref<Array<Ref<VorlaEngine::SpriteRenderer>>> renderers, int32_t order);

// Moves the first `count` transforms by dx along local x.
void Shift(Ref<Array<Ref<VorlaEngine::Transform>>> transforms, int32_t count, float dx);

// The next place value, held once another step would overflow.
int64_t NextPlace(int64_t place);

// The literal followed by the text of a whole number.
Ref<System::String> Named(const char* literal, int64_t number);

} // namespace Game::SpriteGlyphs
