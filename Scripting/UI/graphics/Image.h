// VorlaEngine.UI.Image ("UI/Image"): a maskable graphic that draws its sprite (or a plain
// coloured quad without one) stretched, nine-sliced, tiled or partly filled. It gives the
// layout system the sprite's sizes, chooses the sprite's texture and alpha-split material,
// and filters raycasts by the sprite's alpha. Meshes are built in the shared vertex helper
// with class-wide scratch arrays: main thread only.
#pragma once

#include "Scripting/UI/core/LayoutInterfaces.h"
#include "Scripting/UI/graphics/MaskableGraphic.h"
#include "Scripting/VorlaEngine/ISerializationCallbackReceiver.h"
#include "Scripting/VorlaEngine/math/Vector4.h"
#include "Scripting/VorlaEngine/ui/IRaycastLocationFilter.h"

namespace VorlaEngine {
class Sprite;
}

namespace VorlaEngine::UI {

enum class ImageType : int32_t
{
    Simple = 0,
    Sliced = 1,
    Tiled = 2,
    Filled = 3,
};

enum class FillMethod : int32_t
{
    Horizontal = 0,
    Vertical = 1,
    Radial90 = 2,
    Radial180 = 3,
    Radial360 = 4,
};

class Image : public MaskableGraphic,
              public virtual ISerializationCallbackReceiver,
              public virtual ILayoutSizeSource,
              public virtual IRaycastLocationFilter
{
    TARNIC_CLASS_WITH_CTORS(Image, MaskableGraphic)
    Image();

    struct Statics
    {
        Ref<Material> s_ETC1DefaultMaterial;
        Ref<Array<Vector2>> s_VertScratch; // the sliced type's four positions and uvs
        Ref<Array<Vector2>> s_UVScratch;
        Ref<Array<Vector3>> s_Xy; // the filled type's quad before and after its cut
        Ref<Array<Vector3>> s_Uv;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // Vertices of a tiled image's centre and edges stay within this (the helper's limit).
    static constexpr int32_t kMaxTiledVertices = 64999;

    Ref<Sprite> get_sprite() const { return m_Sprite; }
    void set_sprite(Ref<Sprite> value);
    // The override sprite while set, else the sprite.
    Ref<Sprite> get_overrideSprite() { return get_activeSprite(); }
    void set_overrideSprite(Ref<Sprite> value);
    Ref<Sprite> get_activeSprite();
    ImageType get_type() const { return m_Type; }
    void set_type(ImageType value);
    bool get_preserveAspect() const { return m_PreserveAspect; }
    void set_preserveAspect(bool value);
    bool get_fillCenter() const { return m_FillCenter; }
    void set_fillCenter(bool value);
    FillMethod get_fillMethod() const { return m_FillMethod; }
    // A changed method starts again from origin 0.
    void set_fillMethod(FillMethod value);
    float get_fillAmount() const { return m_FillAmount; }
    // Clamped to 0..1.
    void set_fillAmount(float value);
    bool get_fillClockwise() const { return m_FillClockwise; }
    void set_fillClockwise(bool value);
    int32_t get_fillOrigin() const { return m_FillOrigin; }
    void set_fillOrigin(int32_t value);
    float get_alphaHitTestMinimumThreshold() const { return m_AlphaHitTestMinimumThreshold; }
    void set_alphaHitTestMinimumThreshold(float value) { m_AlphaHitTestMinimumThreshold = value; }
    // Obsolete: one minus the alpha hit-test threshold.
    float get_eventAlphaThreshold() const { return 1.0f - m_AlphaHitTestMinimumThreshold; }
    void set_eventAlphaThreshold(float value) { m_AlphaHitTestMinimumThreshold = 1.0f - value; }
    static Ref<Material> get_defaultETC1GraphicMaterial();

    Ref<Texture> get_mainTexture() override;
    bool get_hasBorder();
    // Sprite pixels per unit over the canvas's reference pixels per unit.
    float get_pixelsPerUnit();
    Ref<Material> get_material() override;
    using MaskableGraphic::set_material;

    void SetNativeSize() override;
    void UpdateMaterial() override;
    void OnPopulateMesh(Ref<VertexHelper> helper) override;
    using MaskableGraphic::OnPopulateMesh;
    void OnBeforeSerialize() override {}
    // Repairs an out-of-range fill origin and amount.
    void OnAfterDeserialize() override;
    bool IsLocationValid(Vector2 screenPoint, Ref<Camera> eventCamera) override;

    void ComputeHorizontalInput() override {}
    void ComputeVerticalInput() override {}
    float get_minWidth() override { return 0.0f; }
    float get_preferredWidth() override;
    float get_flexibleWidth() override { return -1.0f; }
    float get_minHeight() override { return 0.0f; }
    float get_preferredHeight() override;
    float get_flexibleHeight() override { return -1.0f; }
    int32_t get_layoutPriority() override { return 0; }

    // The cut of one quad of a radial fill: false when nothing of it is drawn.
    static bool RadialCut(Ref<Array<Vector3>> xy, Ref<Array<Vector3>> uv, float fill, bool invert, int32_t corner);
    static void RadialCut(Ref<Array<Vector3>> xy, float cos, float sin, bool invert, int32_t corner);

    Ref<Sprite> m_Sprite;
    Ref<Sprite> m_OverrideSprite;
    ImageType m_Type;
    bool m_PreserveAspect;
    bool m_FillCenter;
    FillMethod m_FillMethod;
    float m_FillAmount;
    bool m_FillClockwise;
    int32_t m_FillOrigin;
    float m_AlphaHitTestMinimumThreshold;
    bool m_TileWarningLogged;

private:
    void GenerateSimpleSprite(Ref<VertexHelper> helper, bool preserveAspect);
    void GenerateSlicedSprite(Ref<VertexHelper> helper);
    void GenerateTiledSprite(Ref<VertexHelper> helper);
    void GenerateFilledSprite(Ref<VertexHelper> helper, bool preserveAspect);
    Vector4 GetDrawingDimensions(bool preserveAspect);
    void AddQuad(Ref<VertexHelper> helper, Vector2 posMin, Vector2 posMax, Vector2 uvMin, Vector2 uvMax);
    void AddQuad(Ref<VertexHelper> helper, Ref<Array<Vector3>> xy, Ref<Array<Vector3>> uv);
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::ImageType)
TARNIC_ENUM(VorlaEngine::UI::FillMethod)
