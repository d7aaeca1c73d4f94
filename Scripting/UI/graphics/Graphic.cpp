#include "Scripting/UI/graphics/Graphic.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/graphics/BaseMeshEffect.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace VorlaEngine::UI {

Graphic::Graphic() : m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_VertsDirty(false), m_MaterialDirty(false) {}

Graphic::Statics& Graphic::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void Graphic::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.vertexHelper = TarnicNew<VertexHelper>();
}

void Graphic::set_color(Color value)
{
    if (Color::op_Equality(m_Color, value))
        return;
    m_Color = value;
    SetVerticesDirty();
}

void Graphic::SetVerticesDirty()
{
    m_VertsDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

void Graphic::SetMaterialDirty()
{
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

void Graphic::SetAllDirty()
{
    SetVerticesDirty();
    SetMaterialDirty();
}

Ref<Material> Graphic::get_defaultGraphicMaterial()
{
    Statics& statics = GetStatics();
    if (!Object::op_Implicit(statics.defaultMaterial))
        statics.defaultMaterial = Canvas::GetDefaultCanvasMaterial();
    return statics.defaultMaterial;
}

Ref<Material> Graphic::get_material()
{
    return Object::op_Implicit(m_Material) ? m_Material : get_defaultMaterial();
}

void Graphic::set_material(Ref<Material> value)
{
    if (Object::op_Equality(m_Material, value))
        return;
    m_Material = value;
    SetMaterialDirty();
}

Ref<Texture> Graphic::get_mainTexture()
{
    return GetStatics().whiteTexture;
}

void Graphic::UpdateMaterial()
{
    Ref<CanvasRenderer> renderer = GetComponent<CanvasRenderer>();
    if (!Object::op_Implicit(renderer))
        return;
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_materialForRendering(), 0);
    renderer->SetTexture(get_mainTexture());
}

void Graphic::OnEnable()
{
    Statics& statics = GetStatics();
    if (!Object::op_Implicit(statics.whiteTexture))
        statics.whiteTexture = Texture2D::get_whiteTexture();
    SetAllDirty();
}

void Graphic::OnDisable()
{
    // A disabled graphic leaves the queue; enabling it marks it again.
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    m_VertsDirty = false;
    m_MaterialDirty = false;
}

void Graphic::OnPopulateMesh(Ref<VertexHelper> helper)
{
    helper->Clear();
}

void Graphic::UpdateGeometry()
{
    Ref<VertexHelper> helper = GetStatics().vertexHelper;
    helper->Clear();
    OnPopulateMesh(helper);
    Ref<Array<Ref<BaseMeshEffect>>> effects = GetComponents<BaseMeshEffect>();
    for (int32_t i = 0; i < effects->GetLength(); ++i) {
        if (effects[i]->IsActive())
            effects[i]->ModifyMesh(helper);
    }
    if (!m_Mesh)
        m_Mesh = TarnicNew<List<UIVertex>>();
    helper->GetUIVertexStream(m_Mesh);

    Ref<CanvasRenderer> renderer = GetComponent<CanvasRenderer>();
    if (!Object::op_Implicit(renderer))
        return;
    Statics& statics = GetStatics();
    if (!Object::op_Implicit(statics.workerMesh))
        statics.workerMesh = TarnicNew<Mesh>();
    FillMesh(m_Mesh, statics.workerMesh);
    renderer->SetMesh(statics.workerMesh);
}

void Graphic::FillMesh(Ref<List<UIVertex>> stream, Ref<Mesh> mesh)
{
    const int32_t count = stream->get_Count();
    Ref<List<Vector3>> positions = TarnicNew<List<Vector3>>(count);
    Ref<List<Color32>> colors = TarnicNew<List<Color32>>(count);
    Ref<List<Vector2>> uvs = TarnicNew<List<Vector2>>(count);
    Ref<List<int32_t>> triangles = TarnicNew<List<int32_t>>(count);
    for (int32_t i = 0; i < count; ++i) {
        const UIVertex vertex = stream->get_Item(i);
        positions->Add(vertex.position);
        colors->Add(vertex.color);
        uvs->Add(vertex.uv0);
        triangles->Add(i);
    }
    mesh->Clear();
    mesh->SetVertices(positions);
    mesh->SetColors(colors);
    mesh->SetUVs(0, uvs);
    mesh->SetTriangles(triangles, 0);
}

void Graphic::Rebuild(RebuildPhase phase)
{
    if (phase != RebuildPhase::BeforeRender)
        return;
    const bool vertices = m_VertsDirty, material = m_MaterialDirty;
    m_VertsDirty = false;
    m_MaterialDirty = false;
    if (!IsActive())
        return;
    if (vertices)
        UpdateGeometry();
    if (material)
        UpdateMaterial();
}

void Graphic::OnWillRenderCanvases()
{
    CanvasUpdateRegistry::get_instance()->PerformUpdate();
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::Graphic;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::Graphic, "VorlaEngine.UI", "Graphic", [](TarnicClassBuilder& b) {
    b.Field("m_Color", &Graphic::m_Color);
    b.Field("m_Material", &Graphic::m_Material);
    b.Field("m_VertsDirty", &Graphic::m_VertsDirty, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_MaterialDirty", &Graphic::m_MaterialDirty, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_Mesh", &Graphic::m_Mesh, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Statics<Graphic::Statics>();
    TARNIC_STATIC_FIELD(b, Graphic::Statics, vertexHelper, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Graphic::Statics, workerMesh, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Graphic::Statics, defaultMaterial, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Graphic::Statics, whiteTexture, kTarnicFieldPrivate);
    b.StaticConstructor(&Graphic::StaticConstructor);
    TARNIC_IMPLEMENTS(b, Graphic, VorlaEngine::UI::IRebuildableElement);
    TARNIC_METHOD(b, Graphic, get_color);
    TARNIC_VIRTUAL_METHOD(b, Graphic, set_color);
    TARNIC_VIRTUAL_METHOD(b, Graphic, SetVerticesDirty);
    TARNIC_VIRTUAL_METHOD(b, Graphic, SetMaterialDirty);
    TARNIC_VIRTUAL_METHOD(b, Graphic, SetAllDirty);
    TARNIC_METHOD(b, Graphic, get_defaultGraphicMaterial);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_defaultMaterial);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_material);
    TARNIC_VIRTUAL_METHOD(b, Graphic, set_material);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_materialForRendering);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_mainTexture);
    TARNIC_VIRTUAL_METHOD(b, Graphic, UpdateMaterial);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnPopulateMesh);
    TARNIC_VIRTUAL_METHOD(b, Graphic, UpdateGeometry);
    TARNIC_METHOD(b, Graphic, FillMesh);
    TARNIC_VIRTUAL_METHOD(b, Graphic, Rebuild);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_transform);
    TARNIC_VIRTUAL_METHOD(b, Graphic, LayoutRebuildComplete);
    TARNIC_VIRTUAL_METHOD(b, Graphic, GraphicRebuildComplete);
    TARNIC_VIRTUAL_METHOD(b, Graphic, IsDestroyed);
    TARNIC_METHOD(b, Graphic, OnWillRenderCanvases);
})
