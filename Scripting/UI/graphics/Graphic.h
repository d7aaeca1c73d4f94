// VorlaEngine.UI.Graphic: the base of drawn UI components. It keeps a colour and a dirty
// mark; a marked graphic queues itself in the canvas update registry and rebuilds in its
// graphic pass: the graphic fills a vertex helper (OnPopulateMesh), the mesh effects on its
// object edit it (ModifyMesh), and the result goes to the object's canvas renderer as a
// triangle list; a marked material goes to it with the graphic's main texture.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/core/IRebuildableElement.h"
#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/UI/graphics/VertexHelper.h"
#include "Scripting/VorlaEngine/math/Color.h"

namespace VorlaEngine {
class Material;
class Mesh;
class Texture;
class Texture2D;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class Graphic : public EventSystems::UIComponent, public virtual IRebuildableElement
{
    TARNIC_CLASS_WITH_CTORS(Graphic, EventSystems::UIComponent)
    Graphic();

    struct Statics
    {
        Ref<VertexHelper> vertexHelper; // shared by every rebuild (main thread only)
        // The mesh every rebuild fills for its canvas renderer: the renderer keeps the data
        // it was handed (the mesh copies on the next write), so one mesh serves all.
        Ref<Mesh> workerMesh;
        Ref<Material> defaultMaterial; // the canvases' default material, fetched once
        Ref<Texture2D> whiteTexture;   // the texture of a graphic that names none
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    Color get_color() const { return m_Color; }
    virtual void set_color(Color value);
    // Queues the graphic for a rebuild in the registry's next graphic pass.
    virtual void SetVerticesDirty();
    // Queues the graphic for its material to be handed to the canvas renderer again.
    virtual void SetMaterialDirty();
    virtual void SetAllDirty();
    bool IsMaterialDirty() const { return m_MaterialDirty; }

    // The canvases' default material (fetched once, again when destroyed).
    static Ref<Material> get_defaultGraphicMaterial();
    virtual Ref<Material> get_defaultMaterial() { return get_defaultGraphicMaterial(); }
    // The graphic's own material, else the default one.
    virtual Ref<Material> get_material();
    virtual void set_material(Ref<Material> value);
    virtual Ref<Material> get_materialForRendering() { return get_material(); }
    // The texture the canvas renderer draws with: the white texture here.
    virtual Ref<Texture> get_mainTexture();
    // The material and texture to the object's canvas renderer (one material).
    virtual void UpdateMaterial();
    bool IsVerticesDirty() const { return m_VertsDirty; }
    // The triangle list of the last rebuild (what the canvas renderer receives).
    Ref<List<UIVertex>> GetLastMesh() const { return m_Mesh; }

    void OnEnable() override;
    void OnDisable() override;
    // Fills the helper with the graphic's mesh; the base draws nothing.
    virtual void OnPopulateMesh(Ref<VertexHelper> helper);
    // The rebuild: populate, mesh effects, hand-over to the object's canvas renderer.
    virtual void UpdateGeometry();
    // A triangle list as a mesh: positions, colours, first uvs and indices 0..n-1.
    static void FillMesh(Ref<List<UIVertex>> stream, Ref<Mesh> mesh);

    // As a queued element: BeforeRender rebuilds what is marked (an inactive graphic only
    // drops its marks).
    void Rebuild(RebuildPhase phase) override;
    Ref<Transform> get_transform() override { return Component::get_transform(); }
    void LayoutRebuildComplete() override {}
    void GraphicRebuildComplete() override {}
    bool IsDestroyed() override { return UIComponent::IsDestroyed(); }

    // Runs the canvas update registry's update now (what the will-render event runs).
    static void OnWillRenderCanvases();

    Color m_Color;
    Ref<Material> m_Material;
    bool m_VertsDirty;
    bool m_MaterialDirty;
    Ref<List<UIVertex>> m_Mesh;
};

} // namespace VorlaEngine::UI
