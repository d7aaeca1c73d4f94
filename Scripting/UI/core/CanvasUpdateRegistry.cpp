#include "Scripting/UI/core/CanvasUpdateRegistry.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/ClipperRegistry.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace VorlaEngine::UI {

namespace {
const char kGraphicPassRefusal[] =
    "CanvasUpdateRegistry: {0} cannot be queued for a graphic rebuild during the graphic pass";
const char kUnregisterRefusal[] = "CanvasUpdateRegistry: {0} cannot be unregistered while its pass runs";

void LogRefusal(const char* format, const Ref<IRebuildableElement>& element)
{
    Debug::LogError(System::String::Format(tarnic_string_new(format), TarnicAsObject(element.Get())));
}
} // namespace

CanvasUpdateRegistry::CanvasUpdateRegistry() : m_InLayoutPass(false), m_InGraphicPass(false)
{
    m_LayoutQueue = TarnicNew<Queue>();
    m_GraphicQueue = TarnicNew<Queue>();
    Canvas::add_willRenderCanvases(
        TarnicNewDelegate<Canvas::WillRenderCanvases, &CanvasUpdateRegistry::PerformUpdate>(this));
}

CanvasUpdateRegistry::Statics& CanvasUpdateRegistry::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void CanvasUpdateRegistry::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_CompareByDepth = TarnicNewStaticDelegate<DepthComparison, &CanvasUpdateRegistry::CompareByDepth>();
}

Ref<CanvasUpdateRegistry> CanvasUpdateRegistry::get_instance()
{
    Statics& statics = GetStatics();
    if (!statics.s_Instance)
        statics.s_Instance = TarnicNew<CanvasUpdateRegistry>();
    return statics.s_Instance;
}

void CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(Element element)
{
    get_instance()->AddToLayoutQueue(element);
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(Element element)
{
    return get_instance()->AddToLayoutQueue(element);
}

void CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Element element)
{
    get_instance()->AddToGraphicQueue(element);
}

bool CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(Element element)
{
    return get_instance()->AddToGraphicQueue(element);
}

void CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Element element)
{
    Ref<CanvasUpdateRegistry> instance = get_instance();
    instance->RemoveFromLayoutQueue(element);
    instance->RemoveFromGraphicQueue(element);
}

bool CanvasUpdateRegistry::IsRebuildingLayout()
{
    return get_instance()->m_InLayoutPass;
}

bool CanvasUpdateRegistry::IsRebuildingGraphics()
{
    return get_instance()->m_InGraphicPass;
}

bool CanvasUpdateRegistry::AddToLayoutQueue(Element element)
{
    if (m_LayoutQueue->Contains(element))
        return false;
    return m_LayoutQueue->AddUnique(element);
}

bool CanvasUpdateRegistry::AddToGraphicQueue(Element element)
{
    if (m_InGraphicPass) {
        LogRefusal(kGraphicPassRefusal, element);
        return false;
    }
    return m_GraphicQueue->AddUnique(element);
}

void CanvasUpdateRegistry::RemoveFromLayoutQueue(Element element)
{
    if (m_InLayoutPass) {
        LogRefusal(kUnregisterRefusal, element);
        return;
    }
    element->LayoutRebuildComplete();
    m_LayoutQueue->Remove(element);
}

void CanvasUpdateRegistry::RemoveFromGraphicQueue(Element element)
{
    if (m_InGraphicPass) {
        LogRefusal(kUnregisterRefusal, element);
        return;
    }
    element->GraphicRebuildComplete();
    m_GraphicQueue->Remove(element);
}

bool CanvasUpdateRegistry::IsElementValid(Element element)
{
    TarnicObject* object = TarnicAsObject(element.Get());
    if (object == nullptr)
        return false;
    Object* engineObject = TarnicIsInst<Object>(object);
    return engineObject == nullptr || Object::op_Inequality(engineObject, nullptr);
}

int32_t CanvasUpdateRegistry::CountAncestors(Ref<Transform> transform)
{
    if (!transform)
        return 0;
    int32_t count = 0;
    for (Ref<Transform> parent = transform->get_parent(); parent; parent = parent->get_parent())
        ++count;
    return count;
}

int32_t CanvasUpdateRegistry::CompareByDepth(Element a, Element b)
{
    return CountAncestors(a->get_transform()) - CountAncestors(b->get_transform());
}

void CanvasUpdateRegistry::RemoveInvalidElements()
{
    for (int32_t i = m_LayoutQueue->get_Count() - 1; i >= 0; --i) {
        Element element = m_LayoutQueue->get_Item(i);
        if (!element) {
            m_LayoutQueue->RemoveAt(i);
        } else if (element->IsDestroyed()) {
            m_LayoutQueue->RemoveAt(i);
            element->LayoutRebuildComplete();
        }
    }
    for (int32_t i = m_GraphicQueue->get_Count() - 1; i >= 0; --i) {
        Element element = m_GraphicQueue->get_Item(i);
        if (!element) {
            m_GraphicQueue->RemoveAt(i);
        } else if (element->IsDestroyed()) {
            m_GraphicQueue->RemoveAt(i);
            element->GraphicRebuildComplete();
        }
    }
}

void CanvasUpdateRegistry::RunPhase(Ref<Queue> queue, RebuildPhase phase)
{
    for (int32_t j = 0; j < queue->get_Count(); ++j) {
        Element element = queue->get_Item(j);
        if (!IsElementValid(element))
            continue;
        try {
            element->Rebuild(phase);
        } catch (const TarnicExceptionWrapper& wrapper) {
            Debug::LogException(wrapper.GetException(), TarnicIsInst<Object>(element->get_transform().Get()));
        }
    }
}

void CanvasUpdateRegistry::PerformUpdate()
{
    RemoveInvalidElements();

    m_InLayoutPass = true;
    // Closest to the root first; each element's depth is counted once.
    const int32_t count = m_LayoutQueue->get_Count();
    Ref<Array<int32_t>> depths = count > 1 ? Array<int32_t>::New(count) : nullptr;
    for (int32_t i = 0; count > 1 && i < count; ++i)
        depths[i] = CountAncestors(m_LayoutQueue->get_Item(i)->get_transform());
    if (depths)
        m_LayoutQueue->SortByKeys(depths);
    for (int32_t phase = static_cast<int32_t>(RebuildPhase::BeforeLayout);
         phase <= static_cast<int32_t>(RebuildPhase::AfterLayout); ++phase)
        RunPhase(m_LayoutQueue, static_cast<RebuildPhase>(phase));
    for (int32_t i = 0; i < m_LayoutQueue->get_Count(); ++i)
        m_LayoutQueue->get_Item(i)->LayoutRebuildComplete();
    m_LayoutQueue->Clear();
    m_InLayoutPass = false;

    ClipperRegistry::get_instance()->Cull();

    m_InGraphicPass = true;
    RunPhase(m_GraphicQueue, RebuildPhase::BeforeRender);
    RunPhase(m_GraphicQueue, RebuildPhase::LateBeforeRender);
    for (int32_t i = 0; i < m_GraphicQueue->get_Count(); ++i)
        m_GraphicQueue->get_Item(i)->GraphicRebuildComplete();
    m_GraphicQueue->Clear();
    m_InGraphicPass = false;
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::CanvasUpdateRegistry;
using VorlaEngine::UI::IRebuildableElement;
using VorlaEngine::UI::RebuildPhase;

TARNIC_DEFINE_ENUM(RebuildPhase, "VorlaEngine.UI", "RebuildPhase", TARNIC_ENUM_VALUE(RebuildPhase, BeforeLayout),
                   TARNIC_ENUM_VALUE(RebuildPhase, Layout), TARNIC_ENUM_VALUE(RebuildPhase, AfterLayout),
                   TARNIC_ENUM_VALUE(RebuildPhase, BeforeRender), TARNIC_ENUM_VALUE(RebuildPhase, LateBeforeRender))
TARNIC_DEFINE_INTERFACE(IRebuildableElement, "VorlaEngine.UI", "IRebuildableElement", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, IRebuildableElement, Rebuild);
    TARNIC_VIRTUAL_METHOD(b, IRebuildableElement, get_transform);
    TARNIC_VIRTUAL_METHOD(b, IRebuildableElement, LayoutRebuildComplete);
    TARNIC_VIRTUAL_METHOD(b, IRebuildableElement, GraphicRebuildComplete);
    TARNIC_VIRTUAL_METHOD(b, IRebuildableElement, IsDestroyed);
})
TARNIC_DEFINE_CLASS(CanvasUpdateRegistry, "VorlaEngine.UI", "CanvasUpdateRegistry", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, CanvasUpdateRegistry, m_InLayoutPass, kTarnicFieldPrivate);
    TARNIC_FIELD(b, CanvasUpdateRegistry, m_InGraphicPass, kTarnicFieldPrivate);
    TARNIC_FIELD(b, CanvasUpdateRegistry, m_LayoutQueue, kTarnicFieldPrivate);
    TARNIC_FIELD(b, CanvasUpdateRegistry, m_GraphicQueue, kTarnicFieldPrivate);
    b.Statics<CanvasUpdateRegistry::Statics>();
    TARNIC_STATIC_FIELD(b, CanvasUpdateRegistry::Statics, s_Instance, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, CanvasUpdateRegistry::Statics, s_CompareByDepth, kTarnicFieldPrivate);
    b.StaticConstructor(&CanvasUpdateRegistry::StaticConstructor);
    TARNIC_METHOD(b, CanvasUpdateRegistry, get_instance);
    TARNIC_METHOD(b, CanvasUpdateRegistry, RegisterCanvasElementForLayoutRebuild);
    TARNIC_METHOD(b, CanvasUpdateRegistry, TryRegisterCanvasElementForLayoutRebuild);
    TARNIC_METHOD(b, CanvasUpdateRegistry, RegisterCanvasElementForGraphicRebuild);
    TARNIC_METHOD(b, CanvasUpdateRegistry, TryRegisterCanvasElementForGraphicRebuild);
    TARNIC_METHOD(b, CanvasUpdateRegistry, UnRegisterCanvasElementForRebuild);
    TARNIC_METHOD(b, CanvasUpdateRegistry, IsRebuildingLayout);
    TARNIC_METHOD(b, CanvasUpdateRegistry, IsRebuildingGraphics);
    TARNIC_METHOD(b, CanvasUpdateRegistry, AddToLayoutQueue);
    TARNIC_METHOD(b, CanvasUpdateRegistry, AddToGraphicQueue);
    TARNIC_METHOD(b, CanvasUpdateRegistry, RemoveFromLayoutQueue);
    TARNIC_METHOD(b, CanvasUpdateRegistry, RemoveFromGraphicQueue);
    TARNIC_METHOD(b, CanvasUpdateRegistry, IsElementValid);
    TARNIC_METHOD(b, CanvasUpdateRegistry, CountAncestors);
    TARNIC_METHOD(b, CanvasUpdateRegistry, CompareByDepth);
    TARNIC_METHOD(b, CanvasUpdateRegistry, RemoveInvalidElements);
    TARNIC_METHOD(b, CanvasUpdateRegistry, PerformUpdate);
})
