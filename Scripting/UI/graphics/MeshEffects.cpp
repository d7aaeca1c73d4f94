#include "Scripting/UI/graphics/MeshEffects.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/ListPool.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace VorlaEngine::UI {

Shadow::Shadow() : m_EffectColor(0.0f, 0.0f, 0.0f, 0.5f), m_EffectDistance(1.0f, -1.0f), m_UseGraphicAlpha(true) {}

void Shadow::set_effectColor(Color value)
{
    m_EffectColor = value;
    MarkGraphicDirty();
}

void Shadow::set_effectDistance(Vector2 value)
{
    value.x = Mathf::Clamp(value.x, -kMaxEffectDistance, kMaxEffectDistance);
    value.y = Mathf::Clamp(value.y, -kMaxEffectDistance, kMaxEffectDistance);
    if (Vector2::op_Equality(m_EffectDistance, value))
        return;
    m_EffectDistance = value;
    MarkGraphicDirty();
}

void Shadow::set_useGraphicAlpha(bool value)
{
    m_UseGraphicAlpha = value;
    MarkGraphicDirty();
}

void Shadow::ApplyShadowZeroAlloc(Ref<List<UIVertex>> verts, Color32 color, int32_t start, int32_t end, float x,
                                  float y)
{
    const int32_t needed = verts->get_Count() + end - start;
    if (verts->get_Capacity() < needed)
        verts->set_Capacity(needed);
    for (int32_t i = start; i < end; ++i) {
        UIVertex vertex = verts->get_Item(i);
        verts->Add(vertex);
        vertex.position.x += x;
        vertex.position.y += y;
        Color32 shadowColor = color;
        if (m_UseGraphicAlpha)
            shadowColor.a = static_cast<uint8_t>((shadowColor.a * verts->get_Item(i).color.a) / 255);
        vertex.color = shadowColor;
        verts->set_Item(i, vertex);
    }
}

void Shadow::ApplyShadow(Ref<List<UIVertex>> verts, Color32 color, int32_t start, int32_t end, float x, float y)
{
    ApplyShadowZeroAlloc(verts, color, start, end, x, y);
}

void Shadow::ModifyMesh(Ref<VertexHelper> helper)
{
    if (!IsActive())
        return;
    Ref<List<UIVertex>> output = ListPool<UIVertex>::Get();
    helper->GetUIVertexStream(output);
    ApplyShadowZeroAlloc(output, Color32::op_Implicit(m_EffectColor), 0, output->get_Count(), m_EffectDistance.x,
                         m_EffectDistance.y);
    helper->Clear();
    helper->AddUIVertexTriangleStream(output);
    ListPool<UIVertex>::Release(output);
}

void Outline::ModifyMesh(Ref<VertexHelper> helper)
{
    if (!IsActive())
        return;
    Ref<List<UIVertex>> verts = ListPool<UIVertex>::Get();
    helper->GetUIVertexStream(verts);
    const int32_t n = verts->get_Count();
    if (verts->get_Capacity() < 5 * n)
        verts->set_Capacity(5 * n);
    const Vector2 d = m_EffectDistance;
    const float offsets[4][2] = {{d.x, d.y}, {d.x, -d.y}, {-d.x, d.y}, {-d.x, -d.y}};
    for (int32_t k = 0; k < 4; ++k)
        ApplyShadowZeroAlloc(verts, Color32::op_Implicit(m_EffectColor), k * n, (k + 1) * n, offsets[k][0],
                             offsets[k][1]);
    helper->Clear();
    helper->AddUIVertexTriangleStream(verts);
    ListPool<UIVertex>::Release(verts);
}

void PositionAsUV1::ModifyMesh(Ref<VertexHelper> helper)
{
    UIVertex vertex = UIVertex();
    for (int32_t i = 0; i < helper->get_vertexCount(); ++i) {
        helper->ReadVertex(vertex, i);
        vertex.uv1 = Vector2(vertex.position.x, vertex.position.y);
        helper->WriteVertex(vertex, i);
    }
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::Outline;
using VorlaEngine::UI::PositionAsUV1;
using VorlaEngine::UI::Shadow;
using VorlaEngine::UI::VertexHelper;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::Shadow, "VorlaEngine.UI", "Shadow", [](TarnicClassBuilder& b) {
    b.Field("m_EffectColor", &Shadow::m_EffectColor);
    b.Field("m_EffectDistance", &Shadow::m_EffectDistance);
    b.Field("m_UseGraphicAlpha", &Shadow::m_UseGraphicAlpha);
    TARNIC_METHOD(b, Shadow, get_effectColor);
    TARNIC_METHOD(b, Shadow, set_effectColor);
    TARNIC_METHOD(b, Shadow, get_effectDistance);
    TARNIC_METHOD(b, Shadow, set_effectDistance);
    TARNIC_METHOD(b, Shadow, get_useGraphicAlpha);
    TARNIC_METHOD(b, Shadow, set_useGraphicAlpha);
    TARNIC_METHOD(b, Shadow, ApplyShadowZeroAlloc);
    TARNIC_METHOD(b, Shadow, ApplyShadow);
    b.VirtualMethod<static_cast<void (Shadow::*)(Ref<VertexHelper>)>(&Shadow::ModifyMesh)>("ModifyMesh");
})
TARNIC_DEFINE_CLASS(VorlaEngine::UI::Outline, "VorlaEngine.UI", "Outline", [](TarnicClassBuilder& b) {
    b.VirtualMethod<static_cast<void (Outline::*)(Ref<VertexHelper>)>(&Outline::ModifyMesh)>("ModifyMesh");
})
TARNIC_DEFINE_CLASS(VorlaEngine::UI::PositionAsUV1, "VorlaEngine.UI", "PositionAsUV1", [](TarnicClassBuilder& b) {
    b.VirtualMethod<static_cast<void (PositionAsUV1::*)(Ref<VertexHelper>)>(&PositionAsUV1::ModifyMesh)>("ModifyMesh");
})
