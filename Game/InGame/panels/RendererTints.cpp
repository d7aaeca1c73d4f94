#include "Game/InGame/panels/RendererTints.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Renderer.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::MaterialPropertyBlock;
using VorlaEngine::Shader;
using VorlaEngine::Vector2;
using VorlaEngine::Vector3;
using VorlaEngine::Vector4;

namespace {

int32_t TintPropertyId(const char* name)
{
    return Shader::PropertyToID(tarnic_string_new(name));
}

} // namespace

// [SECTION] TintBase

TintBase::TintBase() : m_Color(1, 1, 1, 1), m_ColorId(0) {}

void TintBase::InitBlock()
{
    m_ColorId = TintPropertyId(TintProperties::kColor);
    if (!m_Block)
        m_Block = TarnicNew<MaterialPropertyBlock>();
}

void TintBase::Apply()
{
    if (m_Renderer)
        m_Renderer->SetPropertyBlock(m_Block);
}

bool TintBase::get_Enabled()
{
    return m_Renderer && m_Renderer->get_enabled();
}

void TintBase::set_Enabled(bool value)
{
    if (m_Renderer)
        m_Renderer->set_enabled(value);
}

void TintBase::SetColor(Color color)
{
    m_Color = color;
    m_Block->SetColor(m_ColorId, color);
    Apply();
}

// [SECTION] RendererTint

RendererTint::RendererTint() : m_Amount(1), m_AmountId(0) {}

void RendererTint::Init()
{
    InitBlock();
    m_AmountId = TintPropertyId(TintProperties::kAmount);
    m_Block->SetFloat(m_AmountId, m_Amount);
    m_Block->SetColor(m_ColorId, m_Color);
    Apply();
}

void RendererTint::SetFloat(float value)
{
    m_Amount = value;
    m_Block->SetFloat(m_AmountId, value);
    Apply();
}

void RendererTint::Set(float amount, Color color)
{
    m_Amount = amount;
    m_Color = color;
    m_Block->SetFloat(m_AmountId, amount);
    m_Block->SetColor(m_ColorId, color);
    Apply();
}

// [SECTION] SpriteTint

SpriteTint::SpriteTint() : m_Float(1), m_FloatId(0), m_TextureId(0) {}

void SpriteTint::Init()
{
    InitBlock();
    m_FloatId = TintPropertyId(TintProperties::kAmount);
    m_TextureId = TintPropertyId(TintProperties::kMainTexture);
    if (m_Renderer) {
        if (Ref<VorlaEngine::Material> material = m_Renderer->get_sharedMaterial())
            m_Texture = material->get_mainTexture();
    }
    if (m_Texture)
        m_Block->SetTexture(m_TextureId, m_Texture);
    m_Block->SetFloat(m_FloatId, m_Float);
    m_Block->SetColor(m_ColorId, m_Color);
    Apply();
    m_CachedObject = get_gameObject();
    m_CachedTransform = get_transform();
}

void SpriteTint::SetFloat(float value)
{
    m_Float = value;
    m_Block->SetFloat(m_FloatId, value);
    Apply();
}

void SpriteTint::SetTexture(Ref<VorlaEngine::Texture> texture)
{
    m_Texture = texture;
    m_Block->SetTexture(m_TextureId, texture);
    Apply();
}

int32_t SpriteTint::get_Layer()
{
    return m_CachedObject->get_layer();
}

void SpriteTint::set_Layer(int32_t layer)
{
    m_CachedObject->set_layer(layer);
}

int32_t SpriteTint::get_SortingLayerId()
{
    return m_Renderer->get_sortingLayerID();
}

void SpriteTint::set_SortingLayerId(int32_t id)
{
    m_Renderer->set_sortingLayerID(id);
}

int32_t SpriteTint::get_SortingOrder()
{
    return m_Renderer->get_sortingOrder();
}

void SpriteTint::set_SortingOrder(int32_t order)
{
    m_Renderer->set_sortingOrder(order);
}

float SpriteTint::get_Angle()
{
    return m_CachedTransform->get_eulerAngles().z;
}

void SpriteTint::SetAngle(float angle)
{
    m_CachedTransform->set_localRotation(VorlaEngine::Quaternion::AngleAxis(angle, Vector3(0, 0, 1)));
}

// [SECTION] FillTint

FillTint::FillTint() : m_Fill(1), m_Size(8, 8), m_FillId(0) {}

void FillTint::Init()
{
    InitBlock();
    m_FillId = TintPropertyId(TintProperties::kFill);
    m_Block->SetFloat(m_FillId, m_Fill);
    m_Block->SetColor(m_ColorId, m_Color);
    Apply();
}

void FillTint::SetFloat(float value)
{
    m_Fill = value;
    m_Block->SetFloat(m_FillId, value);
    Apply();
}

int32_t FillTint::get_SortingLayerId()
{
    return m_Renderer->get_sortingLayerID();
}

void FillTint::set_SortingLayerId(int32_t id)
{
    m_Renderer->set_sortingLayerID(id);
}

int32_t FillTint::get_SortingOrder()
{
    return m_Renderer->get_sortingOrder();
}

void FillTint::set_SortingOrder(int32_t order)
{
    m_Renderer->set_sortingOrder(order);
}

// [SECTION] FrameMeshTint

FrameMeshTint::FrameMeshTint() : m_Size(8, 8), m_Border(1, 1) {}

void FrameMeshTint::Init()
{
    InitBlock();
    m_Renderer = GetComponent<VorlaEngine::MeshRenderer>();
    if (Ref<VorlaEngine::MeshFilter> filter = GetComponent<VorlaEngine::MeshFilter>())
        m_Mesh = filter->get_mesh();
    m_Vertices = Array<Vector3>::New(kVertexCount);
    m_Block->SetColor(m_ColorId, m_Color);
    Apply();
}

void FrameMeshTint::SetSize(float width, float height)
{
    if (m_Size.x == width && m_Size.y == height)
        return;
    m_Size = Vector2(width, height);
    const float e = width * 0.5f;
    const float f = height * 0.5f;
    const float bx = m_Border.x;
    const float by = m_Border.y;
    const Vector3 c0(-e, -f, 0), c1(-e, f, 0), c2(e, f, 0), c3(e, -f, 0);
    m_Vertices[0] = c0;
    m_Vertices[1] = c1;
    m_Vertices[2] = c2;
    m_Vertices[3] = c3;
    m_Vertices[4] = Vector3(c0.x + bx, c0.y + by, 0);
    m_Vertices[5] = Vector3(c1.x + bx, c1.y - by, 0);
    m_Vertices[6] = Vector3(c2.x - bx, c2.y - by, 0);
    m_Vertices[7] = Vector3(c3.x - bx, c3.y + by, 0);
    if (m_Mesh)
        m_Mesh->set_vertices(m_Vertices);
}

// [SECTION] MeshTint

MeshTint::MeshTint() : m_Mode(0), m_Size(8, 8), m_Value(1), m_Params(1, 1, 0, 0), m_ParamsId(0) {}

void MeshTint::Init()
{
    InitBlock();
    m_ParamsId = TintPropertyId(TintProperties::kParams);
    if (Ref<VorlaEngine::MeshFilter> filter = GetComponent<VorlaEngine::MeshFilter>()) {
        if (Ref<VorlaEngine::Mesh> mesh = filter->get_sharedMesh())
            mesh->UploadMeshData(true);
    }
    m_Renderer = GetComponent<VorlaEngine::MeshRenderer>();
    m_Block->SetColor(m_ColorId, m_Color);
    SetValue(1.0f);
}

void MeshTint::SetValue(float value)
{
    m_Value = value;
    switch (m_Mode) {
    case 0:
        m_Params = Vector4(value, 1, 0, 0);
        break;
    case 1:
        m_Params = Vector4(1, value, 0, 0);
        break;
    case 2:
        m_Params = Vector4(value, 1, 0.5f, 0);
        break;
    default:
        break;
    }
    m_Block->SetVector(m_ParamsId, m_Params);
    Apply();
}

// [SECTION] ColorTint

void ColorTint::Init()
{
    InitBlock();
    m_Block->SetColor(m_ColorId, m_Color);
    Apply();
}

// [SECTION] ReplacementShaderRenderer

ReplacementShaderRenderer::ReplacementShaderRenderer()
    : m_ReplacementTag(tarnic_string_new(TintProperties::kReplacementTag))
{
}

void ReplacementShaderRenderer::EnableDepthNormals()
{
    if (m_Camera)
        m_Camera->set_depthTextureMode(kDepthNormals);
}

void ReplacementShaderRenderer::Render()
{
    if (m_Camera)
        m_Camera->RenderWithShader(m_Shader, m_ReplacementTag);
}

} // namespace Game::InGame

using namespace Game::InGame;

TARNIC_DEFINE_CLASS(Game::InGame::TintBase, "Game.InGame", "TintBase", [](TarnicClassBuilder& b) {
    b.Field("renderer", &TintBase::m_Renderer);
    b.Field("color", &TintBase::m_Color);
    b.Field("block", &TintBase::m_Block, kTarnicFieldPrivate);
    b.Field("colorId", &TintBase::m_ColorId, kTarnicFieldPrivate);
    TarnicAddConstructor<TintBase>(b);
    TARNIC_METHOD(b, TintBase, get_Enabled);
    TARNIC_METHOD(b, TintBase, set_Enabled);
    TARNIC_METHOD(b, TintBase, GetColor);
    TARNIC_METHOD(b, TintBase, SetColor);
})
TARNIC_DEFINE_CLASS(Game::InGame::RendererTint, "Game.InGame", "RendererTint", [](TarnicClassBuilder& b) {
    b.Field("amount", &RendererTint::m_Amount);
    b.Field("amountId", &RendererTint::m_AmountId, kTarnicFieldPrivate);
    TarnicAddConstructor<RendererTint>(b);
    TARNIC_METHOD(b, RendererTint, Init);
    TARNIC_METHOD(b, RendererTint, SetFloat);
    TARNIC_METHOD(b, RendererTint, Set);
})
TARNIC_DEFINE_CLASS(Game::InGame::SpriteTint, "Game.InGame", "SpriteTint", [](TarnicClassBuilder& b) {
    b.Field("texture", &SpriteTint::m_Texture, kTarnicFieldPrivate);
    b.Field("value", &SpriteTint::m_Float);
    b.Field("cachedObject", &SpriteTint::m_CachedObject, kTarnicFieldPrivate);
    b.Field("cachedTransform", &SpriteTint::m_CachedTransform, kTarnicFieldPrivate);
    b.Field("floatId", &SpriteTint::m_FloatId, kTarnicFieldPrivate);
    b.Field("textureId", &SpriteTint::m_TextureId, kTarnicFieldPrivate);
    TarnicAddConstructor<SpriteTint>(b);
    TARNIC_METHOD(b, SpriteTint, Init);
    TARNIC_METHOD(b, SpriteTint, SetFloat);
    TARNIC_METHOD(b, SpriteTint, SetTexture);
    TARNIC_METHOD(b, SpriteTint, SetAngle);
    TARNIC_METHOD(b, SpriteTint, get_Angle);
})
TARNIC_DEFINE_CLASS(Game::InGame::FillTint, "Game.InGame", "FillTint", [](TarnicClassBuilder& b) {
    b.Field("fill", &FillTint::m_Fill);
    b.Field("size", &FillTint::m_Size);
    b.Field("fillId", &FillTint::m_FillId, kTarnicFieldPrivate);
    TarnicAddConstructor<FillTint>(b);
    TARNIC_METHOD(b, FillTint, Init);
    TARNIC_METHOD(b, FillTint, SetFloat);
})
TARNIC_DEFINE_CLASS(Game::InGame::FrameMeshTint, "Game.InGame", "FrameMeshTint", [](TarnicClassBuilder& b) {
    b.Field("size", &FrameMeshTint::m_Size);
    b.Field("border", &FrameMeshTint::m_Border);
    b.Field("mesh", &FrameMeshTint::m_Mesh, kTarnicFieldPrivate);
    b.Field("vertices", &FrameMeshTint::m_Vertices, kTarnicFieldPrivate);
    TarnicAddConstructor<FrameMeshTint>(b);
    TARNIC_METHOD(b, FrameMeshTint, Init);
    TARNIC_METHOD(b, FrameMeshTint, SetSize);
})
TARNIC_DEFINE_CLASS(Game::InGame::MeshTint, "Game.InGame", "MeshTint", [](TarnicClassBuilder& b) {
    b.Field("mode", &MeshTint::m_Mode);
    b.Field("size", &MeshTint::m_Size);
    b.Field("value", &MeshTint::m_Value);
    b.Field("params", &MeshTint::m_Params, kTarnicFieldPrivate);
    b.Field("paramsId", &MeshTint::m_ParamsId, kTarnicFieldPrivate);
    TarnicAddConstructor<MeshTint>(b);
    TARNIC_METHOD(b, MeshTint, Init);
    TARNIC_METHOD(b, MeshTint, SetValue);
})
TARNIC_DEFINE_CLASS(Game::InGame::ColorTint, "Game.InGame", "ColorTint", [](TarnicClassBuilder& b) {
    TarnicAddConstructor<ColorTint>(b);
    TARNIC_METHOD(b, ColorTint, Init);
})
TARNIC_DEFINE_CLASS(Game::InGame::ReplacementShaderRenderer, "Game.InGame", "ReplacementShaderRenderer",
                    [](TarnicClassBuilder& b) {
                        b.Field("shader", &ReplacementShaderRenderer::m_Shader);
                        b.Field("camera", &ReplacementShaderRenderer::m_Camera);
                        b.Field("replacementTag", &ReplacementShaderRenderer::m_ReplacementTag, kTarnicFieldPrivate);
                        TarnicAddConstructor<ReplacementShaderRenderer>(b);
                        TARNIC_METHOD(b, ReplacementShaderRenderer, Start);
                        TARNIC_METHOD(b, ReplacementShaderRenderer, EnableDepthNormals);
                        TARNIC_METHOD(b, ReplacementShaderRenderer, Render);
                    })
