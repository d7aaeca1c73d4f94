// Internal calls of VorlaEngine.Sprite, VorlaEngine.SpriteRenderer,
// VorlaEngine.Sprites.DataUtility and VorlaEngine.SortingLayer.
#include "Runtime/meshes/SpriteRenderer.h"
#include "Runtime/objects/managers/TagManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/textures/Texture2D.h"
#include "Runtime/textures/sprites/Sprite.h"

namespace {

Sprite& SelfSprite(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<Sprite>(self);
}

// Null for a null texture. A rect past the texture's data is refused, and so is one that
// starts left of or below the texture (or at NaN), which would read outside it too.
ScriptingObjectPtr Sprite_INTERNAL_CALL_Create(ScriptingObjectPtr textureObject, const Rectf* rect,
                                               const Vector2f* pivot, float pixelsPerUnit, uint32_t extrude,
                                               int32_t meshType, const Vector4f* border)
{
    Texture2D* texture = static_cast<Texture2D*>(ManagedObjectGetNativePtr(textureObject));
    if (texture == nullptr)
        return nullptr;
    if (!(rect->x >= 0.0f) || !(rect->y >= 0.0f))
        ThrowManagedArgumentException("Could not create sprite (%f, %f, %f, %f) from a %dx%d texture.",
                                      static_cast<double>(rect->x), static_cast<double>(rect->y),
                                      static_cast<double>(rect->width), static_cast<double>(rect->height),
                                      texture->GetDataWidth(), texture->GetDataHeight());
    EngineString error;
    Sprite* sprite = CreateSpriteFromScript(texture, *rect, *pivot, pixelsPerUnit, extrude,
                                            static_cast<SpriteMeshType>(meshType), *border, error);
    if (sprite == nullptr)
        ThrowManagedArgumentException("%s", error.c_str());
    return GetManagedWrapper(sprite);
}

void Sprite_INTERNAL_get_rect(ScriptingObjectPtr self, Rectf* value)
{
    *value = SelfSprite(self).GetRect();
}

void Sprite_INTERNAL_get_border(ScriptingObjectPtr self, Vector4f* value)
{
    *value = SelfSprite(self).GetBorder();
}

float Sprite_get_pixelsPerUnit(ScriptingObjectPtr self)
{
    return SelfSprite(self).GetPixelsToUnits();
}

ScriptingObjectPtr Sprite_get_texture(ScriptingObjectPtr self)
{
    return GetManagedWrapperForInstanceID(SelfSprite(self).GetRenderData().texture.GetInstanceID());
}

ScriptingObjectPtr Sprite_get_associatedAlphaSplitTexture(ScriptingObjectPtr self)
{
    return GetManagedWrapperForInstanceID(SelfSprite(self).GetRenderData().alphaTexture.GetInstanceID());
}

// A tightly packed sprite (packed, not as a rectangle) has no texture rect.
void Sprite_INTERNAL_get_textureRect(ScriptingObjectPtr self, Rectf* value)
{
    const SpriteRenderData& data = SelfSprite(self).GetRenderData();
    if ((data.settingsRaw & (kSpriteSettingPacked | kSpriteSettingPackingModeRect)) == kSpriteSettingPacked)
        ThrowVorlaException("Sprite is not rectangle-packed. TextureRect is invalid.");
    *value = data.textureRect;
}

SpriteRenderer& SelfSpriteRenderer(ScriptingObjectPtr self)
{
    return ManagedToNativeOrThrow<SpriteRenderer>(self);
}

ScriptingObjectPtr SpriteRenderer_GetSprite_INTERNAL(ScriptingObjectPtr self)
{
    return GetManagedWrapperForInstanceID(SelfSpriteRenderer(self).GetSprite());
}

void SpriteRenderer_SetSprite_INTERNAL(ScriptingObjectPtr self, ScriptingObjectPtr sprite)
{
    SelfSpriteRenderer(self).SetSprite(ManagedObjectGetInstanceID(sprite));
}

void SpriteRenderer_INTERNAL_get_color(ScriptingObjectPtr self, ColorRGBA* value)
{
    *value = SelfSpriteRenderer(self).GetColor();
}

// Stored as given; the next draw tints by it.
void SpriteRenderer_INTERNAL_set_color(ScriptingObjectPtr self, const ColorRGBA* value)
{
    SelfSpriteRenderer(self).SetColor(*value);
}

void DataUtility_INTERNAL_CALL_GetInnerUV(ScriptingObjectPtr sprite, Vector4f* value)
{
    *value = SpriteDataUtility::GetInnerUV(SelfSprite(sprite));
}

void DataUtility_INTERNAL_CALL_GetOuterUV(ScriptingObjectPtr sprite, Vector4f* value)
{
    *value = SpriteDataUtility::GetOuterUV(SelfSprite(sprite));
}

void DataUtility_INTERNAL_CALL_GetPadding(ScriptingObjectPtr sprite, Vector4f* value)
{
    *value = SpriteDataUtility::GetPadding(SelfSprite(sprite));
}

void DataUtility_Internal_GetMinSize(ScriptingObjectPtr sprite, Vector2f* value)
{
    const Vector4f& border = SelfSprite(sprite).GetBorder();
    *value = Vector2f(border.x + border.z, border.y + border.w);
}

int32_t SortingLayer_GetLayerValueFromID(int32_t id)
{
    TagManager* tags = GetTagManagerPtr();
    return tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(static_cast<uint32_t>(id)) : 0;
}

} // namespace

void RegisterSpriteBindings()
{
    RegisterBinding("VorlaEngine.Sprite::INTERNAL_CALL_Create", &Sprite_INTERNAL_CALL_Create);
    RegisterBinding("VorlaEngine.Sprite::INTERNAL_get_rect", &Sprite_INTERNAL_get_rect);
    RegisterBinding("VorlaEngine.Sprite::INTERNAL_get_border", &Sprite_INTERNAL_get_border);
    RegisterBinding("VorlaEngine.Sprite::get_pixelsPerUnit", &Sprite_get_pixelsPerUnit);
    RegisterBinding("VorlaEngine.Sprite::get_texture", &Sprite_get_texture);
    RegisterBinding("VorlaEngine.Sprite::get_associatedAlphaSplitTexture", &Sprite_get_associatedAlphaSplitTexture);
    RegisterBinding("VorlaEngine.Sprite::INTERNAL_get_textureRect", &Sprite_INTERNAL_get_textureRect);
    RegisterBinding("VorlaEngine.SpriteRenderer::GetSprite_INTERNAL", &SpriteRenderer_GetSprite_INTERNAL);
    RegisterBinding("VorlaEngine.SpriteRenderer::SetSprite_INTERNAL", &SpriteRenderer_SetSprite_INTERNAL);
    RegisterBinding("VorlaEngine.SpriteRenderer::INTERNAL_get_color", &SpriteRenderer_INTERNAL_get_color);
    RegisterBinding("VorlaEngine.SpriteRenderer::INTERNAL_set_color", &SpriteRenderer_INTERNAL_set_color);
    RegisterBinding("VorlaEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV", &DataUtility_INTERNAL_CALL_GetInnerUV);
    RegisterBinding("VorlaEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV", &DataUtility_INTERNAL_CALL_GetOuterUV);
    RegisterBinding("VorlaEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding", &DataUtility_INTERNAL_CALL_GetPadding);
    RegisterBinding("VorlaEngine.Sprites.DataUtility::Internal_GetMinSize", &DataUtility_Internal_GetMinSize);
}

void RegisterSortingLayerBindings()
{
    RegisterBinding("VorlaEngine.SortingLayer::GetLayerValueFromID", &SortingLayer_GetLayerValueFromID);
}
