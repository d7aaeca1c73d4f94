// The framework's mesh effects: VorlaEngine.UI.Shadow (a shifted, recoloured copy of the mesh
// drawn under it), Outline (four such copies, one per diagonal) and PositionAsUV1 (each
// vertex's position as its second uv). Shadow and Outline leave the mesh alone while disabled;
// PositionAsUV1 always applies. Their vertex lists come from the pool and grow once.
#pragma once

#include "Scripting/UI/graphics/BaseMeshEffect.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine::UI {

class Shadow : public BaseMeshEffect
{
    TARNIC_CLASS_WITH_CTORS(Shadow, BaseMeshEffect)
    Shadow();

    // Each axis of the distance is clamped to this.
    static constexpr float kMaxEffectDistance = 600.0f;

    Color get_effectColor() const { return m_EffectColor; }
    // Stores and marks the graphic even when unchanged.
    void set_effectColor(Color value);
    Vector2 get_effectDistance() const { return m_EffectDistance; }
    void set_effectDistance(Vector2 value);
    bool get_useGraphicAlpha() const { return m_UseGraphicAlpha; }
    void set_useGraphicAlpha(bool value);

    // Appends an unshifted copy of the records in [start, end) and turns those records into
    // the copies shifted by (x, y) in colour c (alpha scaled by the record's own when
    // useGraphicAlpha is on).
    void ApplyShadowZeroAlloc(Ref<List<UIVertex>> verts, Color32 color, int32_t start, int32_t end, float x, float y);
    void ApplyShadow(Ref<List<UIVertex>> verts, Color32 color, int32_t start, int32_t end, float x, float y);
    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(Ref<VertexHelper> helper) override;

    Color m_EffectColor;
    Vector2 m_EffectDistance;
    bool m_UseGraphicAlpha;
};

class Outline : public Shadow
{
    TARNIC_CLASS_WITH_CTORS(Outline, Shadow)
    Outline() = default;

    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(Ref<VertexHelper> helper) override;
};

class PositionAsUV1 : public BaseMeshEffect
{
    TARNIC_CLASS_WITH_CTORS(PositionAsUV1, BaseMeshEffect)
    PositionAsUV1() = default;

    using BaseMeshEffect::ModifyMesh;
    void ModifyMesh(Ref<VertexHelper> helper) override;
};

} // namespace VorlaEngine::UI
