#include "Scripting/UI/core/LayoutRebuilder.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/ActiveLayoutComponents.h"
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/core/LayoutInterfaces.h"

namespace VorlaEngine::UI {

namespace {

Ref<RectTransform> ChildRect(const Ref<RectTransform>& rect, int32_t index)
{
    return TarnicIsInst<RectTransform>(rect->GetChild(index).Get());
}

// Bottom-up: a rectangle's children before its own sources; no source ends the descent.
void SizeSweep(Ref<RectTransform> rect, bool horizontal)
{
    if (!rect)
        return;
    Ref<System::Collections::Generic::List<Ref<ILayoutSizeSource>>> sources =
        TakeActiveComponents<ILayoutSizeSource>(rect);
    if (sources->get_Count() > 0) {
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            SizeSweep(ChildRect(rect, i), horizontal);
        for (int32_t i = 0; i < sources->get_Count(); ++i) {
            if (horizontal)
                sources->get_Item(i)->ComputeHorizontalInput();
            else
                sources->get_Item(i)->ComputeVerticalInput();
        }
    }
    ListPool<Ref<ILayoutSizeSource>>::Release(sources);
}

void Apply(const Ref<ILayoutDriver>& driver, bool horizontal)
{
    if (horizontal)
        driver->ApplyHorizontalLayout();
    else
        driver->ApplyVerticalLayout();
}

bool IsSelfDriver(const Ref<ILayoutDriver>& driver)
{
    return LayoutViewAs<ILayoutSelfDriver>(LayoutObjectOf(driver.Get())) != nullptr;
}

// Top-down: self drivers, the other drivers, then the children; no driver ends the descent.
void DriveSweep(Ref<RectTransform> rect, bool horizontal)
{
    if (!rect)
        return;
    Ref<System::Collections::Generic::List<Ref<ILayoutDriver>>> drivers = TakeActiveComponents<ILayoutDriver>(rect);
    if (drivers->get_Count() > 0) {
        for (int32_t i = 0; i < drivers->get_Count(); ++i)
            if (IsSelfDriver(drivers->get_Item(i)))
                Apply(drivers->get_Item(i), horizontal);
        for (int32_t i = 0; i < drivers->get_Count(); ++i)
            if (!IsSelfDriver(drivers->get_Item(i)))
                Apply(drivers->get_Item(i), horizontal);
        for (int32_t i = 0; i < rect->get_childCount(); ++i)
            DriveSweep(ChildRect(rect, i), horizontal);
    }
    ListPool<Ref<ILayoutDriver>>::Release(drivers);
}

} // namespace

LayoutRebuilder::Statics& LayoutRebuilder::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void LayoutRebuilder::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.s_ClearRebuilder = TarnicNewStaticDelegate<Pool::Action, &LayoutRebuilder::ClearRebuilder>(StaticClass());
    s.s_Rebuilders = TarnicNew<Pool>(nullptr, s.s_ClearRebuilder);
    RectTransform::add_drivenPropertiesEvent(
        TarnicNewStaticDelegate<RectTransform::DrivenPropertiesHandler, &LayoutRebuilder::OnReapplyDrivenProperties>(
            StaticClass()));
}

void LayoutRebuilder::Initialize(Ref<RectTransform> root)
{
    m_ToRebuild = root;
    m_CachedHash = root->GetHashCode();
}

void LayoutRebuilder::Clear()
{
    m_ToRebuild = nullptr;
    m_CachedHash = 0;
}

void LayoutRebuilder::MarkLayoutForRebuild(Ref<RectTransform> rect)
{
    if (!Object::op_Implicit(rect))
        return;
    Ref<RectTransform> root = rect;
    for (;;) {
        Ref<RectTransform> parent = TarnicIsInst<RectTransform>(root->get_parent().Get());
        if (!HasActiveComponent<ILayoutChildDriver>(parent))
            break;
        root = parent;
    }
    if (root.Get() == rect.Get() && !HasActiveComponent<ILayoutDriver>(rect))
        return;
    MarkLayoutRootForRebuild(root);
}

void LayoutRebuilder::MarkLayoutRootForRebuild(Ref<RectTransform> root)
{
    if (!root)
        return;
    Ref<Pool> pool = GetStatics().s_Rebuilders;
    Ref<LayoutRebuilder> rebuilder = pool->Get();
    rebuilder->Initialize(root);
    if (!CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(rebuilder))
        pool->Release(rebuilder);
}

void LayoutRebuilder::RebuildLayoutNow(Ref<RectTransform> root)
{
    Ref<Pool> pool = GetStatics().s_Rebuilders;
    Ref<LayoutRebuilder> rebuilder = pool->Get();
    rebuilder->Initialize(root);
    rebuilder->Rebuild(RebuildPhase::Layout);
    pool->Release(rebuilder);
}

void LayoutRebuilder::OnReapplyDrivenProperties(Ref<RectTransform> driven)
{
    MarkLayoutForRebuild(driven);
}

void LayoutRebuilder::Rebuild(RebuildPhase phase)
{
    if (phase != RebuildPhase::Layout)
        return;
    SizeSweep(m_ToRebuild, true);
    DriveSweep(m_ToRebuild, true);
    SizeSweep(m_ToRebuild, false);
    DriveSweep(m_ToRebuild, false);
}

Ref<Transform> LayoutRebuilder::get_transform()
{
    return m_ToRebuild;
}

bool LayoutRebuilder::IsDestroyed()
{
    return !Object::op_Implicit(m_ToRebuild);
}

void LayoutRebuilder::LayoutRebuildComplete()
{
    GetStatics().s_Rebuilders->Release(this);
}

bool LayoutRebuilder::Equals(Ref<TarnicObject> other)
{
    return other && other->GetHashCode() == m_CachedHash;
}

Ref<TarnicString> LayoutRebuilder::ToString()
{
    return System::String::Format(tarnic_string_new("(Layout rebuilder for) {0}"),
                                  static_cast<TarnicObject*>(m_ToRebuild.Get()));
}

} // namespace VorlaEngine::UI

using namespace VorlaEngine::UI;

TARNIC_DEFINE_INTERFACE(ILayoutSizeSource, "VorlaEngine.UI", "ILayoutSizeSource", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, ILayoutSizeSource, ComputeHorizontalInput);
    TARNIC_VIRTUAL_METHOD(b, ILayoutSizeSource, ComputeVerticalInput);
    TARNIC_VIRTUAL_METHOD(b, ILayoutSizeSource, get_minWidth);
    TARNIC_VIRTUAL_METHOD(b, ILayoutSizeSource, get_preferredWidth);
    TARNIC_VIRTUAL_METHOD(b, ILayoutSizeSource, get_flexibleWidth);
    TARNIC_VIRTUAL_METHOD(b, ILayoutSizeSource, get_minHeight);
    TARNIC_VIRTUAL_METHOD(b, ILayoutSizeSource, get_preferredHeight);
    TARNIC_VIRTUAL_METHOD(b, ILayoutSizeSource, get_flexibleHeight);
    TARNIC_VIRTUAL_METHOD(b, ILayoutSizeSource, get_layoutPriority);
})
TARNIC_DEFINE_INTERFACE(ILayoutDriver, "VorlaEngine.UI", "ILayoutDriver", [](TarnicClassBuilder& b) {
    TARNIC_VIRTUAL_METHOD(b, ILayoutDriver, ApplyHorizontalLayout);
    TARNIC_VIRTUAL_METHOD(b, ILayoutDriver, ApplyVerticalLayout);
})
TARNIC_DEFINE_INTERFACE(ILayoutChildDriver, "VorlaEngine.UI", "ILayoutChildDriver",
                        [](TarnicClassBuilder& b) { b.Interface(&ILayoutDriver::StaticClass); })
TARNIC_DEFINE_INTERFACE(ILayoutSelfDriver, "VorlaEngine.UI", "ILayoutSelfDriver",
                        [](TarnicClassBuilder& b) { b.Interface(&ILayoutDriver::StaticClass); })
TARNIC_DEFINE_INTERFACE(ILayoutIgnorable, "VorlaEngine.UI", "ILayoutIgnorable",
                        [](TarnicClassBuilder& b) { TARNIC_VIRTUAL_METHOD(b, ILayoutIgnorable, get_ignoreLayout); })
TARNIC_DEFINE_CLASS(LayoutRebuilder, "VorlaEngine.UI", "LayoutRebuilder", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, LayoutRebuilder, IRebuildableElement);
    TARNIC_FIELD(b, LayoutRebuilder, m_ToRebuild, kTarnicFieldPrivate);
    TARNIC_FIELD(b, LayoutRebuilder, m_CachedHash, kTarnicFieldPrivate);
    b.Statics<LayoutRebuilder::Statics>();
    TARNIC_STATIC_FIELD(b, LayoutRebuilder::Statics, s_Rebuilders, kTarnicFieldPrivate);
    TARNIC_STATIC_FIELD(b, LayoutRebuilder::Statics, s_ClearRebuilder, kTarnicFieldPrivate);
    b.StaticConstructor(&LayoutRebuilder::StaticConstructor);
    TARNIC_METHOD(b, LayoutRebuilder, MarkLayoutForRebuild);
    TARNIC_METHOD(b, LayoutRebuilder, RebuildLayoutNow);
    TARNIC_METHOD(b, LayoutRebuilder, OnReapplyDrivenProperties);
    TARNIC_VIRTUAL_METHOD(b, LayoutRebuilder, Rebuild);
    TARNIC_VIRTUAL_METHOD(b, LayoutRebuilder, get_transform);
    TARNIC_VIRTUAL_METHOD(b, LayoutRebuilder, IsDestroyed);
    TARNIC_VIRTUAL_METHOD(b, LayoutRebuilder, LayoutRebuildComplete);
    TARNIC_VIRTUAL_METHOD(b, LayoutRebuilder, GraphicRebuildComplete);
    TARNIC_METHOD(b, LayoutRebuilder, Initialize);
    TARNIC_METHOD(b, LayoutRebuilder, Clear);
    TARNIC_METHOD(b, LayoutRebuilder, ClearRebuilder);
})
