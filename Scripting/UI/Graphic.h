// VorlaEngine.UI.Graphic: the base of drawn UI components. It keeps a colour and a dirty
// mark; marked graphics rebuild when the canvases are about to render: the graphic fills a
// vertex helper (OnPopulateMesh), the mesh effects on its object edit it (ModifyMesh), and
// the result goes to the object's canvas renderer as a triangle list; a marked material
// goes to it with the graphic's main texture.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/VertexHelper.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Material;
class Mesh;
class Texture;
class Texture2D;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class Graphic : public ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(Graphic, ScriptBehaviour)
    Graphic();

    struct Statics
    {
        Ref<List<Ref<Graphic>>> dirty;  // graphics waiting for the next will-render event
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
    // Queues the graphic for a rebuild at the next will-render event.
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

    virtual void OnEnable();
    virtual void OnDisable();
    // Fills the helper with the graphic's mesh; the base draws nothing.
    virtual void OnPopulateMesh(Ref<VertexHelper> helper);
    // The rebuild: populate, mesh effects, hand-over to the object's canvas renderer.
    virtual void UpdateGeometry();
    // A triangle list as a mesh: positions, colours, first uvs and indices 0..n-1.
    static void FillMesh(Ref<List<UIVertex>> stream, Ref<Mesh> mesh);

    // What the canvases' will-render event runs (the static constructor subscribes it):
    // every queued graphic still alive and active rebuilds once, in the order they were marked.
    static void OnWillRenderCanvases();

    void Enqueue(); // into the queue once, whichever mark comes first

    Color m_Color;
    Ref<Material> m_Material;
    bool m_VertsDirty;
    bool m_MaterialDirty;
    Ref<List<UIVertex>> m_Mesh;
};

} // namespace VorlaEngine::UI
