// VorlaEngine.UI.Graphic: the base of every UI element that draws on a canvas. It owns the
// element's colour, material and raycast-target switch and turns changes into three kinds of
// dirtiness (layout, vertices, material). A dirty graphic queues itself in the canvas update
// registry; in the graphic pass (BeforeRender, not culled) it regenerates its mesh in the
// shared vertex helper, lets the mesh modifiers on its object rewrite it, and hands mesh and
// material (through the material modifiers) to its canvas renderer. While enabled it is in its
// canvas's set of the CanvasGraphicRegistry. Cross-fades move the renderer's colour only.
// Main thread only: the shared helper and worker mesh hold one graphic's rebuild at a time.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/core/IRebuildableElement.h"
#include "Scripting/UI/core/Tweens.h"
#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/UI/graphics/VertexHelper.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Rect.h"

namespace VorlaEngine {
class Camera;
class Canvas;
class CanvasRenderer;
class Material;
class Mesh;
class RectTransform;
class Texture;
class Texture2D;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class Graphic : public EventSystems::UIComponent, public virtual IRebuildableElement
{
    TARNIC_CLASS_WITH_CTORS(Graphic, EventSystems::UIComponent)
    Graphic();

    typedef EventActionOf<> DirtyCallback;

    struct Statics
    {
        Ref<Material> s_DefaultMaterial;
        Ref<Texture2D> s_WhiteTexture;
        // The mesh every rebuild fills for its canvas renderer (the renderer copies it).
        Ref<Mesh> s_WorkerMesh;
        Ref<VertexHelper> s_VertexHelper; // shared by every rebuild
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    virtual Color get_color() { return m_Color; }
    virtual void set_color(Color value);
    virtual bool get_raycastTarget() { return m_RaycastTarget; }
    virtual void set_raycastTarget(bool value) { m_RaycastTarget = value; }
    bool get_legacyMeshGeneration() const { return m_LegacyMeshGeneration; }
    void set_legacyMeshGeneration(bool value) { m_LegacyMeshGeneration = value; }
    // The renderer's draw order in its canvas (-1 when not drawn).
    int32_t get_depth();
    Ref<RectTransform> get_rectTransform();
    Ref<Canvas> get_canvas();
    Ref<CanvasRenderer> get_canvasRenderer();

    virtual void SetAllDirty();
    virtual void SetLayoutDirty();
    virtual void SetVerticesDirty();
    virtual void SetMaterialDirty();
    void RegisterDirtyLayoutCallback(Ref<DirtyCallback> action);
    void UnregisterDirtyLayoutCallback(Ref<DirtyCallback> action);
    void RegisterDirtyVerticesCallback(Ref<DirtyCallback> action);
    void UnregisterDirtyVerticesCallback(Ref<DirtyCallback> action);
    void RegisterDirtyMaterialCallback(Ref<DirtyCallback> action);
    void UnregisterDirtyMaterialCallback(Ref<DirtyCallback> action);
    bool IsVerticesDirty() const { return m_VerticesDirty; }
    bool IsMaterialDirty() const { return m_MaterialDirty; }

    // The canvases' default material (fetched once, again when destroyed).
    static Ref<Material> get_defaultGraphicMaterial();
    virtual Ref<Material> get_defaultMaterial() { return get_defaultGraphicMaterial(); }
    // The graphic's own material, else the default one.
    virtual Ref<Material> get_material();
    virtual void set_material(Ref<Material> value);
    // The material after every material modifier on the object, in component order.
    virtual Ref<Material> get_materialForRendering();
    virtual Ref<Texture> get_mainTexture();
    static Ref<Mesh> get_workerMesh();

    // As a queued element: a BeforeRender pass that is not culled rebuilds what is dirty.
    void Rebuild(RebuildPhase phase) override;
    void LayoutRebuildComplete() override {}
    void GraphicRebuildComplete() override {}
    Ref<Transform> get_transform() override { return Component::get_transform(); }
    bool IsDestroyed() override { return UIComponent::IsDestroyed(); }
    virtual void UpdateMaterial();
    virtual void UpdateGeometry();
    // Obsolete hook kept for subclasses: does nothing.
    virtual void OnFillVertexList(Ref<List<UIVertex>> vertices);
    // Obsolete: fills the shared helper through OnPopulateMesh(VertexHelper), then the mesh.
    virtual void OnPopulateMesh(Ref<Mesh> mesh);
    // The default mesh: one quad over the pixel-adjusted rect in the graphic's colour.
    virtual void OnPopulateMesh(Ref<VertexHelper> helper);
    virtual void SetNativeSize() {}
    virtual bool Raycast(Vector2 screenPoint, Ref<Camera> eventCamera);
    virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha);
    virtual void CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB);
    virtual void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);

    Rect GetPixelAdjustedRect();
    Vector2 PixelAdjustPoint(Vector2 point);
    // Sorts the front-most (deepest) graphic first.
    static int32_t CompareDepthDescending(Ref<Graphic> a, Ref<Graphic> b);

    void OnEnable() override;
    void OnDisable() override;
    void OnRectTransformDimensionsChange() override;
    void OnBeforeTransformParentChanged() override;
    void OnTransformParentChanged() override;
    void OnDidApplyAnimationProperties() override;
    void OnCanvasHierarchyChanged() override;

    // The triangle list of this graphic's last rebuild (for inspection; null before the
    // first). The rebuild keeps its streams; the list is made from them when asked for.
    Ref<List<UIVertex>> GetLastMesh();
    // Runs the canvas update registry's update now (what the will-render event runs).
    static void OnWillRenderCanvases();

    Ref<Material> m_Material;
    Color m_Color;
    bool m_RaycastTarget;
    Ref<RectTransform> m_RectTransform;
    Ref<CanvasRenderer> m_CanvasRenderer;
    Ref<Canvas> m_Canvas;
    bool m_VerticesDirty;
    bool m_MaterialDirty;
    Ref<DirtyCallback> m_OnDirtyLayout;
    Ref<DirtyCallback> m_OnDirtyVertices;
    Ref<DirtyCallback> m_OnDirtyMaterial;
    Ref<TweenRunner<ColorTween>> m_ColorTweenRunner;
    bool m_LegacyMeshGeneration;
    Ref<List<UIVertex>> m_LastMesh;
    Ref<VertexHelper> m_LastStreams;
    bool m_LastMeshPending;

private:
    void CacheCanvas();
    void GenerateMesh();
    void GenerateLegacyMesh();
    bool HasDrawableRect();
    // Keeps the mesh's streams (from `built` when it holds what the mesh does, else read back
    // from the mesh) and gives the mesh to the canvas renderer (if any).
    void HandOver(Ref<Mesh> mesh, Ref<VertexHelper> built);
    void KeepLastMesh(Ref<Mesh> mesh, Ref<VertexHelper> built);
};

} // namespace VorlaEngine::UI
