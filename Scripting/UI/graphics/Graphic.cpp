#include "Scripting/UI/graphics/Graphic.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/core/LayoutRebuilder.h"
#include "Scripting/UI/core/ListPool.h"
#include "Scripting/UI/core/SetPropertyUtility.h"
#include "Scripting/UI/graphics/CanvasGraphicRegistry.h"
#include "Scripting/UI/graphics/MeshModifiers.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Material.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Scripting/VorlaEngine/ui/IRaycastLocationFilter.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

namespace {
// Hidden and not saved: the worker mesh belongs to no scene.
constexpr int32_t kWorkerMeshHideFlags = 61;
} // namespace

Graphic::Graphic()
    : m_Color(1.0f, 1.0f, 1.0f, 1.0f), m_RaycastTarget(true), m_VerticesDirty(false), m_MaterialDirty(false),
      m_LegacyMeshGeneration(true)
{
    if (!m_ColorTweenRunner)
        m_ColorTweenRunner = TarnicNew<TweenRunner<ColorTween>>();
    m_ColorTweenRunner->Bind(this);
}

Graphic::Statics& Graphic::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void Graphic::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_DefaultMaterial = nullptr;
    s.s_WhiteTexture = nullptr;
    s.s_VertexHelper = TarnicNew<VertexHelper>();
}

void Graphic::set_color(Color value)
{
    if (SetPropertyUtility::SetColor(m_Color, value))
        SetVerticesDirty();
}

int32_t Graphic::get_depth()
{
    return get_canvasRenderer()->get_absoluteDepth();
}

Ref<RectTransform> Graphic::get_rectTransform()
{
    if (!m_RectTransform)
        m_RectTransform = GetComponent<RectTransform>();
    return m_RectTransform;
}

Ref<Canvas> Graphic::get_canvas()
{
    if (!Object::op_Implicit(m_Canvas))
        CacheCanvas();
    return m_Canvas;
}

Ref<CanvasRenderer> Graphic::get_canvasRenderer()
{
    if (!Object::op_Implicit(m_CanvasRenderer))
        m_CanvasRenderer = GetComponent<CanvasRenderer>();
    return m_CanvasRenderer;
}

void Graphic::SetAllDirty()
{
    SetLayoutDirty();
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetLayoutDirty()
{
    if (!IsActive())
        return;
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
    if (m_OnDirtyLayout)
        m_OnDirtyLayout->Invoke();
}

void Graphic::SetVerticesDirty()
{
    if (!IsActive())
        return;
    m_VerticesDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    if (m_OnDirtyVertices)
        m_OnDirtyVertices->Invoke();
}

void Graphic::SetMaterialDirty()
{
    if (!IsActive())
        return;
    m_MaterialDirty = true;
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
    if (m_OnDirtyMaterial)
        m_OnDirtyMaterial->Invoke();
}

void Graphic::RegisterDirtyLayoutCallback(Ref<DirtyCallback> action)
{
    m_OnDirtyLayout = TarnicDelegateCombine(m_OnDirtyLayout, action);
}

void Graphic::UnregisterDirtyLayoutCallback(Ref<DirtyCallback> action)
{
    m_OnDirtyLayout = TarnicDelegateRemove(m_OnDirtyLayout, action);
}

void Graphic::RegisterDirtyVerticesCallback(Ref<DirtyCallback> action)
{
    m_OnDirtyVertices = TarnicDelegateCombine(m_OnDirtyVertices, action);
}

void Graphic::UnregisterDirtyVerticesCallback(Ref<DirtyCallback> action)
{
    m_OnDirtyVertices = TarnicDelegateRemove(m_OnDirtyVertices, action);
}

void Graphic::RegisterDirtyMaterialCallback(Ref<DirtyCallback> action)
{
    m_OnDirtyMaterial = TarnicDelegateCombine(m_OnDirtyMaterial, action);
}

void Graphic::UnregisterDirtyMaterialCallback(Ref<DirtyCallback> action)
{
    m_OnDirtyMaterial = TarnicDelegateRemove(m_OnDirtyMaterial, action);
}

Ref<Material> Graphic::get_defaultGraphicMaterial()
{
    Statics& statics = GetStatics();
    if (!Object::op_Implicit(statics.s_DefaultMaterial))
        statics.s_DefaultMaterial = Canvas::GetDefaultCanvasMaterial();
    return statics.s_DefaultMaterial;
}

Ref<Material> Graphic::get_material()
{
    return Object::op_Inequality(m_Material, nullptr) ? m_Material : get_defaultMaterial();
}

void Graphic::set_material(Ref<Material> value)
{
    if (Object::op_Equality(m_Material, value))
        return;
    m_Material = value;
    SetMaterialDirty();
}

Ref<Material> Graphic::get_materialForRendering()
{
    Ref<ComponentList<IRenderMaterialModifier>> modifiers = ListPool<Ref<IRenderMaterialModifier>>::Get();
    GetComponents<IRenderMaterialModifier>(modifiers);
    Ref<Material> material = get_material();
    for (int32_t i = 0; i < modifiers->get_Count(); ++i)
        material = modifiers->get_Item(i)->GetModifiedMaterial(material);
    ListPool<Ref<IRenderMaterialModifier>>::Release(modifiers);
    return material;
}

Ref<Texture> Graphic::get_mainTexture()
{
    return GetStatics().s_WhiteTexture;
}

Ref<Mesh> Graphic::get_workerMesh()
{
    Statics& statics = GetStatics();
    if (!Object::op_Implicit(statics.s_WorkerMesh)) {
        statics.s_WorkerMesh = TarnicNew<Mesh>();
        statics.s_WorkerMesh->set_name(tarnic_string_new("UI worker mesh"));
        statics.s_WorkerMesh->set_hideFlags(kWorkerMeshHideFlags);
    }
    return statics.s_WorkerMesh;
}

void Graphic::Rebuild(RebuildPhase phase)
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    const bool culled = Object::op_Implicit(renderer) && renderer->get_cull();
    if (phase != RebuildPhase::BeforeRender || culled)
        return;
    if (m_VerticesDirty) {
        UpdateGeometry();
        m_VerticesDirty = false;
    }
    if (m_MaterialDirty) {
        UpdateMaterial();
        m_MaterialDirty = false;
    }
}

void Graphic::UpdateMaterial()
{
    if (!IsActive())
        return;
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!Object::op_Implicit(renderer))
        return;
    renderer->set_materialCount(1);
    renderer->SetMaterial(get_materialForRendering(), 0);
    renderer->SetTexture(get_mainTexture());
}

void Graphic::UpdateGeometry()
{
    if (m_LegacyMeshGeneration)
        GenerateLegacyMesh();
    else
        GenerateMesh();
}

void Graphic::GenerateMesh()
{
    Ref<VertexHelper> helper = GetStatics().s_VertexHelper;
    if (HasDrawableRect())
        OnPopulateMesh(helper);
    else
        helper->Clear();
    Ref<ComponentList<IMeshModifier>> modifiers = ListPool<Ref<IMeshModifier>>::Get();
    GetComponents<IMeshModifier>(modifiers);
    for (int32_t i = 0; i < modifiers->get_Count(); ++i)
        modifiers->get_Item(i)->ModifyMesh(helper);
    ListPool<Ref<IMeshModifier>>::Release(modifiers);
    Ref<Mesh> mesh = get_workerMesh();
    helper->FillMesh(mesh);
    HandOver(mesh, helper);
}

void Graphic::GenerateLegacyMesh()
{
    Ref<Mesh> mesh = get_workerMesh();
    if (HasDrawableRect())
        OnPopulateMesh(mesh);
    else
        mesh->Clear();
    Ref<ComponentList<IMeshModifier>> modifiers = ListPool<Ref<IMeshModifier>>::Get();
    GetComponents<IMeshModifier>(modifiers);
    for (int32_t i = 0; i < modifiers->get_Count(); ++i)
        modifiers->get_Item(i)->ModifyMesh(mesh);
    ListPool<Ref<IMeshModifier>>::Release(modifiers);
    HandOver(mesh, nullptr);
}

bool Graphic::HasDrawableRect()
{
    // An object without a rect transform (a bare text object) is sized by its graphic.
    Ref<RectTransform> rect = get_rectTransform();
    if (!Object::op_Implicit(rect))
        return true;
    const Rect r = rect->get_rect();
    return r.width >= 0.0f && r.height >= 0.0f;
}

void Graphic::HandOver(Ref<Mesh> mesh, Ref<VertexHelper> built)
{
    KeepLastMesh(mesh, built);
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (Object::op_Implicit(renderer))
        renderer->SetMesh(mesh);
}

void Graphic::KeepLastMesh(Ref<Mesh> mesh, Ref<VertexHelper> built)
{
    if (!m_LastStreams)
        m_LastStreams = TarnicNew<VertexHelper>();
    // A copy of the streams the mesh was filled from is what reading the mesh back gives,
    // without the mesh's arrays made and read again every rebuild.
    if (built && built->MeshKeepsStreams())
        m_LastStreams->CopyFrom(built);
    else
        m_LastStreams->ReadMesh(mesh);
    m_LastMeshPending = true;
}

Ref<List<UIVertex>> Graphic::GetLastMesh()
{
    if (m_LastMeshPending) {
        if (!m_LastMesh)
            m_LastMesh = TarnicNew<List<UIVertex>>();
        m_LastStreams->GetUIVertexStream(m_LastMesh);
        m_LastMeshPending = false;
    }
    return m_LastMesh;
}

void Graphic::OnFillVertexList(Ref<List<UIVertex>>) {}

void Graphic::OnPopulateMesh(Ref<Mesh> mesh)
{
    Ref<VertexHelper> helper = GetStatics().s_VertexHelper;
    OnPopulateMesh(helper);
    helper->FillMesh(mesh);
}

void Graphic::OnPopulateMesh(Ref<VertexHelper> helper)
{
    const Rect r = GetPixelAdjustedRect();
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    const Color32 c = Color32::op_Implicit(get_color());
    helper->Clear();
    helper->AddVert(Vector3(x0, y0, 0.0f), c, Vector2(0.0f, 0.0f));
    helper->AddVert(Vector3(x0, y1, 0.0f), c, Vector2(0.0f, 1.0f));
    helper->AddVert(Vector3(x1, y1, 0.0f), c, Vector2(1.0f, 1.0f));
    helper->AddVert(Vector3(x1, y0, 0.0f), c, Vector2(1.0f, 0.0f));
    helper->AddTriangle(0, 1, 2);
    helper->AddTriangle(2, 3, 0);
}

Rect Graphic::GetPixelAdjustedRect()
{
    Ref<Canvas> canvas = get_canvas();
    if (Object::op_Implicit(canvas) && canvas->get_pixelPerfect())
        return RectTransformUtility::PixelAdjustRect(get_rectTransform(), canvas);
    return get_rectTransform()->get_rect();
}

Vector2 Graphic::PixelAdjustPoint(Vector2 point)
{
    Ref<Canvas> canvas = get_canvas();
    if (Object::op_Implicit(canvas) && canvas->get_pixelPerfect())
        return RectTransformUtility::PixelAdjustPoint(point, get_transform(), canvas);
    return point;
}

int32_t Graphic::CompareDepthDescending(Ref<Graphic> a, Ref<Graphic> b)
{
    const int32_t da = a->get_depth(), db = b->get_depth();
    return db < da ? -1 : (db > da ? 1 : 0);
}

bool Graphic::Raycast(Vector2 screenPoint, Ref<Camera> eventCamera)
{
    if (!get_isActiveAndEnabled())
        return false;
    Ref<Transform> t = get_transform();
    Ref<ComponentList<Component>> components = ListPool<Ref<Component>>::Get();
    bool ignoreParentGroups = false;
    bool continueUp = true;
    while (Object::op_Implicit(t)) {
        t->GetComponents<Component>(components);
        for (int32_t i = 0; i < components->get_Count(); ++i) {
            Ref<Component> component = components->get_Item(i);
            Ref<Canvas> canvas = TarnicIsInst<Canvas>(component.Get());
            if (canvas && canvas->get_overrideSorting())
                continueUp = false;
            Ref<IRaycastLocationFilter> filter = TarnicIsInst<IRaycastLocationFilter>(component.Get());
            if (!filter)
                continue;
            if (Ref<CanvasGroup> group = TarnicIsInst<CanvasGroup>(component.Get())) {
                if (ignoreParentGroups)
                    continue;
                ignoreParentGroups = group->get_ignoreParentGroups();
            }
            if (!filter->IsLocationValid(screenPoint, eventCamera)) {
                ListPool<Ref<Component>>::Release(components);
                return false;
            }
        }
        t = continueUp ? t->get_parent() : nullptr;
    }
    ListPool<Ref<Component>>::Release(components);
    return true;
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha)
{
    CrossFadeColor(targetColor, duration, ignoreTimeScale, useAlpha, true);
}

void Graphic::CrossFadeColor(Color targetColor, float duration, bool ignoreTimeScale, bool useAlpha, bool useRGB)
{
    Ref<CanvasRenderer> renderer = get_canvasRenderer();
    if (!Object::op_Implicit(renderer) || (!useRGB && !useAlpha))
        return;
    const Color current = renderer->GetColor();
    if (current.r == targetColor.r && current.g == targetColor.g && current.b == targetColor.b &&
        current.a == targetColor.a) {
        m_ColorTweenRunner->Stop();
        return;
    }
    const ColorTween::Channels channels = (useRGB && useAlpha) ? ColorTween::Channels::AllChannels
                                          : useRGB             ? ColorTween::Channels::ColorOnly
                                                               : ColorTween::Channels::AlphaOnly;
    ColorTween tween = ColorTween();
    tween.m_From = current;
    tween.m_To = targetColor;
    tween.m_Duration = duration;
    tween.AddListener(TarnicNewDelegate<ColorTween::ColorChangedEvent::Action, &CanvasRenderer::SetColor>(renderer));
    tween.m_UnscaledTime = ignoreTimeScale;
    tween.m_Channels = channels;
    m_ColorTweenRunner->Run(tween);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    CrossFadeColor(Color(0.0f, 0.0f, 0.0f, alpha), duration, ignoreTimeScale, true, false);
}

void Graphic::CacheCanvas()
{
    Ref<ComponentList<Canvas>> canvases = ListPool<Ref<Canvas>>::Get();
    get_gameObject()->GetComponentsInParent<Canvas>(false, canvases);
    if (canvases->get_Count() == 0) {
        m_Canvas = nullptr;
    } else {
        for (int32_t i = 0; i < canvases->get_Count(); ++i) {
            Ref<Canvas> canvas = canvases->get_Item(i);
            if (canvas->get_isActiveAndEnabled()) {
                m_Canvas = canvas;
                break;
            }
        }
    }
    ListPool<Ref<Canvas>>::Release(canvases);
}

void Graphic::OnEnable()
{
    CacheCanvas();
    CanvasGraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    Statics& statics = GetStatics();
    if (!Object::op_Implicit(statics.s_WhiteTexture))
        statics.s_WhiteTexture = Texture2D::get_whiteTexture();
    SetAllDirty();
}

void Graphic::OnDisable()
{
    CanvasGraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(this);
    if (Object::op_Implicit(get_canvasRenderer()))
        get_canvasRenderer()->Clear();
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnRectTransformDimensionsChange()
{
    if (!get_gameObject()->get_activeInHierarchy())
        return;
    const bool rebuildingLayout = CanvasUpdateRegistry::IsRebuildingLayout();
    SetVerticesDirty();
    if (!rebuildingLayout)
        SetLayoutDirty();
}

void Graphic::OnBeforeTransformParentChanged()
{
    CanvasGraphicRegistry::UnregisterGraphicForCanvas(get_canvas(), this);
    LayoutRebuilder::MarkLayoutForRebuild(get_rectTransform());
}

void Graphic::OnTransformParentChanged()
{
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    CacheCanvas();
    CanvasGraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    SetAllDirty();
}

void Graphic::OnDidApplyAnimationProperties()
{
    SetAllDirty();
}

void Graphic::OnCanvasHierarchyChanged()
{
    Ref<Canvas> old = m_Canvas;
    m_Canvas = nullptr;
    if (!IsActive())
        return;
    CacheCanvas();
    if (Object::op_Inequality(old, m_Canvas)) {
        CanvasGraphicRegistry::UnregisterGraphicForCanvas(old, this);
        CanvasGraphicRegistry::RegisterGraphicForCanvas(get_canvas(), this);
    }
}

void Graphic::OnWillRenderCanvases()
{
    CanvasUpdateRegistry::get_instance()->PerformUpdate();
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::Graphic;

TARNIC_DEFINE_CLASS(VorlaEngine::UI::Graphic, "VorlaEngine.UI", "Graphic", [](TarnicClassBuilder& b) {
    b.Field("m_Material", &Graphic::m_Material);
    b.FieldAttribute(
        "m_Material", &VorlaEngine::Serialization::FormerlySerializedAsAttribute::StaticClass, []() -> TarnicObject* {
            return TarnicNew<VorlaEngine::Serialization::FormerlySerializedAsAttribute>(tarnic_string_new("m_Mat"));
        });
    b.Field("m_Color", &Graphic::m_Color);
    b.Field("m_RaycastTarget", &Graphic::m_RaycastTarget);
    b.Field("m_RectTransform", &Graphic::m_RectTransform, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_CanvasRenderer", &Graphic::m_CanvasRenderer, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_Canvas", &Graphic::m_Canvas, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_VerticesDirty", &Graphic::m_VerticesDirty, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_MaterialDirty", &Graphic::m_MaterialDirty, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_OnDirtyLayout", &Graphic::m_OnDirtyLayout, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_OnDirtyVertices", &Graphic::m_OnDirtyVertices, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_OnDirtyMaterial", &Graphic::m_OnDirtyMaterial, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_ColorTweenRunner", &Graphic::m_ColorTweenRunner, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_LegacyMeshGeneration", &Graphic::m_LegacyMeshGeneration,
            kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_LastMesh", &Graphic::m_LastMesh, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_LastStreams", &Graphic::m_LastStreams, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_LastMeshPending", &Graphic::m_LastMeshPending, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Statics<Graphic::Statics>();
    TARNIC_STATIC_FIELD(b, Graphic::Statics, s_DefaultMaterial, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Graphic::Statics, s_WhiteTexture, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Graphic::Statics, s_WorkerMesh, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, Graphic::Statics, s_VertexHelper, kTarnicFieldPrivate);
    b.StaticConstructor(&Graphic::StaticConstructor);
    TARNIC_IMPLEMENTS(b, Graphic, VorlaEngine::UI::IRebuildableElement);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_color);
    TARNIC_VIRTUAL_METHOD(b, Graphic, set_color);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_raycastTarget);
    TARNIC_VIRTUAL_METHOD(b, Graphic, set_raycastTarget);
    TARNIC_VIRTUAL_METHOD(b, Graphic, SetAllDirty);
    TARNIC_VIRTUAL_METHOD(b, Graphic, SetLayoutDirty);
    TARNIC_VIRTUAL_METHOD(b, Graphic, SetVerticesDirty);
    TARNIC_VIRTUAL_METHOD(b, Graphic, SetMaterialDirty);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_defaultMaterial);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_material);
    TARNIC_VIRTUAL_METHOD(b, Graphic, set_material);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_materialForRendering);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_mainTexture);
    TARNIC_VIRTUAL_METHOD(b, Graphic, Rebuild);
    TARNIC_VIRTUAL_METHOD(b, Graphic, LayoutRebuildComplete);
    TARNIC_VIRTUAL_METHOD(b, Graphic, GraphicRebuildComplete);
    TARNIC_VIRTUAL_METHOD(b, Graphic, UpdateMaterial);
    TARNIC_VIRTUAL_METHOD(b, Graphic, UpdateGeometry);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnFillVertexList);
    b.VirtualMethod<static_cast<void (Graphic::*)(Ref<VorlaEngine::Mesh>)>(&Graphic::OnPopulateMesh)>("OnPopulateMesh");
    b.VirtualMethod<static_cast<void (Graphic::*)(Ref<VorlaEngine::UI::VertexHelper>)>(&Graphic::OnPopulateMesh)>(
        "OnPopulateMesh");
    TARNIC_VIRTUAL_METHOD(b, Graphic, SetNativeSize);
    TARNIC_VIRTUAL_METHOD(b, Graphic, Raycast);
    b.VirtualMethod<static_cast<void (Graphic::*)(VorlaEngine::Color, float, bool, bool)>(&Graphic::CrossFadeColor)>(
        "CrossFadeColor");
    b.VirtualMethod<static_cast<void (Graphic::*)(VorlaEngine::Color, float, bool, bool, bool)>(
        &Graphic::CrossFadeColor)>("CrossFadeColor");
    TARNIC_VIRTUAL_METHOD(b, Graphic, CrossFadeAlpha);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnRectTransformDimensionsChange);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnBeforeTransformParentChanged);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnTransformParentChanged);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnDidApplyAnimationProperties);
    TARNIC_VIRTUAL_METHOD(b, Graphic, OnCanvasHierarchyChanged);
    TARNIC_VIRTUAL_METHOD(b, Graphic, get_transform);
    TARNIC_VIRTUAL_METHOD(b, Graphic, IsDestroyed);
    TARNIC_METHOD(b, Graphic, get_legacyMeshGeneration);
    TARNIC_METHOD(b, Graphic, set_legacyMeshGeneration);
    TARNIC_METHOD(b, Graphic, get_depth);
    TARNIC_METHOD(b, Graphic, get_rectTransform);
    TARNIC_METHOD(b, Graphic, get_canvas);
    TARNIC_METHOD(b, Graphic, get_canvasRenderer);
    TARNIC_METHOD(b, Graphic, get_defaultGraphicMaterial);
    TARNIC_METHOD(b, Graphic, get_workerMesh);
    TARNIC_METHOD(b, Graphic, RegisterDirtyLayoutCallback);
    TARNIC_METHOD(b, Graphic, UnregisterDirtyLayoutCallback);
    TARNIC_METHOD(b, Graphic, RegisterDirtyVerticesCallback);
    TARNIC_METHOD(b, Graphic, UnregisterDirtyVerticesCallback);
    TARNIC_METHOD(b, Graphic, RegisterDirtyMaterialCallback);
    TARNIC_METHOD(b, Graphic, UnregisterDirtyMaterialCallback);
    TARNIC_METHOD(b, Graphic, GetPixelAdjustedRect);
    TARNIC_METHOD(b, Graphic, PixelAdjustPoint);
    TARNIC_METHOD(b, Graphic, CompareDepthDescending);
    TARNIC_METHOD(b, Graphic, OnWillRenderCanvases);
})
