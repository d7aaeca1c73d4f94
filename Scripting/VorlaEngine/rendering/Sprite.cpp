#include "Scripting/VorlaEngine/rendering/Sprite.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/math/MathRegistration.h"

namespace VorlaEngine {

float Sprite::get_pixelsPerUnit()
{
    typedef float (*Native)(Sprite*);
    return TARNIC_ICALL(Native, "VorlaEngine.Sprite::get_pixelsPerUnit()")(this);
}

Ref<Texture2D> Sprite::get_texture()
{
    typedef Texture2D* (*Native)(Sprite*);
    return TARNIC_ICALL(Native, "VorlaEngine.Sprite::get_texture()")(this);
}

Ref<Texture2D> Sprite::get_associatedAlphaSplitTexture()
{
    typedef Texture2D* (*Native)(Sprite*);
    return TARNIC_ICALL(Native, "VorlaEngine.Sprite::get_associatedAlphaSplitTexture()")(this);
}

Ref<Sprite> Sprite::INTERNAL_CALL_Create(Ref<Texture2D> texture, Rect& rect, Vector2& pivot, float pixelsPerUnit,
                                         uint32_t extrude, int32_t meshType, Vector4& border)
{
    typedef Sprite* (*Native)(Texture2D*, Rect*, Vector2*, float, uint32_t, int32_t, Vector4*);
    return TARNIC_ICALL(Native, "VorlaEngine.Sprite::INTERNAL_CALL_Create(VorlaEngine.Texture2D,VorlaEngine.Rect&,"
                                "VorlaEngine.Vector2&,System.Single,System.UInt32,VorlaEngine.SpriteMeshType,"
                                "VorlaEngine.Vector4&)")(texture.Get(), &rect, &pivot, pixelsPerUnit, extrude, meshType,
                                                         &border);
}

void Sprite::INTERNAL_get_rect(Rect& value)
{
    typedef void (*Native)(Sprite*, Rect*);
    TARNIC_ICALL(Native, "VorlaEngine.Sprite::INTERNAL_get_rect(VorlaEngine.Rect&)")(this, &value);
}

void Sprite::INTERNAL_get_textureRect(Rect& value)
{
    typedef void (*Native)(Sprite*, Rect*);
    TARNIC_ICALL(Native, "VorlaEngine.Sprite::INTERNAL_get_textureRect(VorlaEngine.Rect&)")(this, &value);
}

void Sprite::INTERNAL_get_border(Vector4& value)
{
    typedef void (*Native)(Sprite*, Vector4*);
    TARNIC_ICALL(Native, "VorlaEngine.Sprite::INTERNAL_get_border(VorlaEngine.Vector4&)")(this, &value);
}

int32_t SortingLayer::GetLayerValueFromID(int32_t id)
{
    typedef int32_t (*Native)(int32_t);
    return TARNIC_ICALL(Native, "VorlaEngine.SortingLayer::GetLayerValueFromID(System.Int32)")(id);
}

namespace Sprites {

namespace {
typedef void (*SpriteVectorCall)(Sprite*, Vector4*);

Vector4 CallVector(SpriteVectorCall call, Ref<Sprite> sprite)
{
    Vector4 value = {};
    call(sprite.Get(), &value);
    return value;
}
} // namespace

Vector4 DataUtility::GetInnerUV(Ref<Sprite> sprite)
{
    return CallVector(TARNIC_ICALL(SpriteVectorCall, "VorlaEngine.Sprites.DataUtility::INTERNAL_CALL_GetInnerUV("
                                                     "VorlaEngine.Sprite,VorlaEngine.Vector4&)"),
                      sprite);
}

Vector4 DataUtility::GetOuterUV(Ref<Sprite> sprite)
{
    return CallVector(TARNIC_ICALL(SpriteVectorCall, "VorlaEngine.Sprites.DataUtility::INTERNAL_CALL_GetOuterUV("
                                                     "VorlaEngine.Sprite,VorlaEngine.Vector4&)"),
                      sprite);
}

Vector4 DataUtility::GetPadding(Ref<Sprite> sprite)
{
    return CallVector(TARNIC_ICALL(SpriteVectorCall, "VorlaEngine.Sprites.DataUtility::INTERNAL_CALL_GetPadding("
                                                     "VorlaEngine.Sprite,VorlaEngine.Vector4&)"),
                      sprite);
}

Vector2 DataUtility::GetMinSize(Ref<Sprite> sprite)
{
    typedef void (*Native)(Sprite*, Vector2*);
    Vector2 value = {};
    TARNIC_ICALL(Native, "VorlaEngine.Sprites.DataUtility::Internal_GetMinSize(VorlaEngine.Sprite,"
                         "VorlaEngine.Vector2&)")
    (sprite.Get(), &value);
    return value;
}

} // namespace Sprites

} // namespace VorlaEngine

using VorlaEngine::SortingLayer;
using VorlaEngine::Sprite;
using VorlaEngine::Sprites::DataUtility;

TARNIC_DEFINE_CLASS(VorlaEngine::Sprite, "VorlaEngine", "Sprite", [](TarnicClassBuilder& b) {
    VORLA_OVERLOAD(b, Sprite, Create,
                   Ref<Sprite>(*)(Ref<VorlaEngine::Texture2D>, VorlaEngine::Rect, VorlaEngine::Vector2, float));
    TARNIC_METHOD(b, Sprite, get_rect);
    TARNIC_METHOD(b, Sprite, get_texture);
    TARNIC_METHOD(b, Sprite, get_pixelsPerUnit);
})
TARNIC_DEFINE_STRUCT(VorlaEngine::SortingLayer, "VorlaEngine", "SortingLayer", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, SortingLayer, m_Id);
    TARNIC_METHOD(b, SortingLayer, GetLayerValueFromID);
})
TARNIC_DEFINE_CLASS(VorlaEngine::Sprites::DataUtility, "VorlaEngine.Sprites", "DataUtility", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, DataUtility, GetInnerUV);
    TARNIC_METHOD(b, DataUtility, GetOuterUV);
    TARNIC_METHOD(b, DataUtility, GetPadding);
    TARNIC_METHOD(b, DataUtility, GetMinSize);
})
