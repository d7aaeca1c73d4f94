// VorlaEngine.Sprite, VorlaEngine.Sprites.DataUtility and VorlaEngine.SortingLayer: sprites
// cut from textures by scripts, their rectangles and nine-slice values, and sorting-layer
// positions.
#pragma once

#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector4.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"

namespace VorlaEngine {

class Sprite : public Object
{
    TARNIC_CLASS(Sprite, Object)
    // Null for a null texture; a rect outside the texture throws System.ArgumentException.
    static Ref<Sprite> Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit, uint32_t extrude,
                              int32_t meshType)
    {
        Vector4 border = Vector4::get_zero();
        return INTERNAL_CALL_Create(texture, rect, pivot, pixelsPerUnit, extrude, meshType, border);
    }
    static Ref<Sprite> Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot, float pixelsPerUnit)
    {
        return Create(texture, rect, pivot, pixelsPerUnit, 0, 1);
    }
    static Ref<Sprite> Create(Ref<Texture2D> texture, Rect rect, Vector2 pivot)
    {
        return Create(texture, rect, pivot, 100.0f);
    }

    Rect get_rect()
    {
        Rect value = {};
        INTERNAL_get_rect(value);
        return value;
    }
    // Throws for a tightly packed sprite.
    Rect get_textureRect()
    {
        Rect value = {};
        INTERNAL_get_textureRect(value);
        return value;
    }
    Vector4 get_border()
    {
        Vector4 value = {};
        INTERNAL_get_border(value);
        return value;
    }
    float get_pixelsPerUnit();
    Ref<Texture2D> get_texture();
    Ref<Texture2D> get_associatedAlphaSplitTexture();

    static Ref<Sprite> INTERNAL_CALL_Create(Ref<Texture2D> texture, Rect& rect, Vector2& pivot, float pixelsPerUnit,
                                            uint32_t extrude, int32_t meshType, Vector4& border);
    void INTERNAL_get_rect(Rect& value);
    void INTERNAL_get_textureRect(Rect& value);
    void INTERNAL_get_border(Vector4& value);
};

struct SortingLayer
{
    TARNIC_STRUCT(SortingLayer)
    int32_t m_Id;

    // The layer's position relative to the default layer; 0 for an unknown id.
    static int32_t GetLayerValueFromID(int32_t id);
};

namespace Sprites {

class DataUtility : public System::Object
{
    TARNIC_CLASS(DataUtility, System::Object)
    static Vector4 GetInnerUV(Ref<Sprite> sprite);
    static Vector4 GetOuterUV(Ref<Sprite> sprite);
    static Vector4 GetPadding(Ref<Sprite> sprite);
    // Left plus right border, bottom plus top border.
    static Vector2 GetMinSize(Ref<Sprite> sprite);
};

} // namespace Sprites

} // namespace VorlaEngine
