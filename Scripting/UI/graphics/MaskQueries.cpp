#include "Scripting/UI/graphics/MaskQueries.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/core/ListPool.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/Mask.h"
#include "Scripting/UI/graphics/MaskingInterfaces.h"
#include "Scripting/UI/graphics/RectMask2D.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace VorlaEngine::UI {

void MaskQueries::NotifyStencilChanged(Ref<Component> mask)
{
    Ref<ComponentList<Component>> components = ListPool<Ref<Component>>::Get();
    mask->GetComponentsInChildren<Component>(components);
    Ref<GameObject> own = mask->get_gameObject();
    for (int32_t i = 0; i < components->get_Count(); ++i) {
        Ref<Component> component = components->get_Item(i);
        if (!Object::op_Implicit(component) || Object::op_Equality(component->get_gameObject(), own))
            continue;
        if (Ref<IStencilMaskable> maskable = TarnicIsInst<IStencilMaskable>(component.Get()))
            maskable->RefreshMasking();
    }
    ListPool<Ref<Component>>::Release(components);
}

Ref<Transform> MaskQueries::FindSortingRoot(Ref<Transform> start)
{
    Ref<ComponentList<Canvas>> canvases = ListPool<Ref<Canvas>>::Get();
    start->GetComponentsInParent<Canvas>(false, canvases);
    Ref<Canvas> found;
    for (int32_t i = 0; i < canvases->get_Count(); ++i) {
        found = canvases->get_Item(i);
        if (found->get_overrideSorting())
            break;
    }
    Ref<Transform> root = Object::op_Implicit(found) ? found->get_transform() : nullptr;
    ListPool<Ref<Canvas>>::Release(canvases);
    return root;
}

int32_t MaskQueries::CountStencilDepth(Ref<Transform> transform, Ref<Transform> stop)
{
    int32_t depth = 0;
    if (Object::op_Equality(transform, stop))
        return depth;
    Ref<Transform> t = transform->get_parent();
    Ref<ComponentList<Mask>> masks = ListPool<Ref<Mask>>::Get();
    while (Object::op_Implicit(t)) {
        t->GetComponents<Mask>(masks);
        for (int32_t i = 0; i < masks->get_Count(); ++i) {
            Ref<Mask> mask = masks->get_Item(i);
            if (Object::op_Implicit(mask) && mask->IsMasking() && mask->get_graphic()->IsActive()) {
                ++depth;
                break;
            }
        }
        if (Object::op_Equality(t, stop))
            break;
        t = t->get_parent();
    }
    ListPool<Ref<Mask>>::Release(masks);
    return depth;
}

void MaskQueries::NotifyRectMaskChanged(Ref<Component> mask)
{
    Ref<ComponentList<Component>> components = ListPool<Ref<Component>>::Get();
    mask->GetComponentsInChildren<Component>(components);
    Ref<GameObject> own = mask->get_gameObject();
    for (int32_t i = 0; i < components->get_Count(); ++i) {
        Ref<Component> component = components->get_Item(i);
        if (!Object::op_Implicit(component) || Object::op_Equality(component->get_gameObject(), own))
            continue;
        if (Ref<IRectClippable> clippable = TarnicIsInst<IRectClippable>(component.Get()))
            clippable->RefreshClipping();
    }
    ListPool<Ref<Component>>::Release(components);
}

bool MaskQueries::IsSelfOrBelow(Ref<Transform> father, Ref<Transform> child)
{
    if (!Object::op_Implicit(father) || !Object::op_Implicit(child))
        return false;
    if (Object::op_Equality(father, child))
        return true;
    for (Ref<Transform> t = child->get_parent(); Object::op_Implicit(t); t = t->get_parent())
        if (Object::op_Equality(t, father))
            return true;
    return false;
}

namespace {
// Whether a canvas of the chain between `mask` and the chain's start has its own sorting,
// walking from the outermost. Canvases on or above the mask's object hold the mask and what it
// clips alike, so they do not separate the two.
bool SortedCanvasBetween(Ref<ComponentList<Canvas>> canvases, Ref<Transform> mask)
{
    for (int32_t j = canvases->get_Count() - 1; j >= 0; --j) {
        Ref<Canvas> canvas = canvases->get_Item(j);
        if (MaskQueries::IsSelfOrBelow(canvas->get_transform(), mask))
            continue;
        if (canvas->get_overrideSorting())
            return true;
    }
    return false;
}
} // namespace

Ref<RectMask2D> MaskQueries::FindClipParent(Ref<IRectClippable> clippable)
{
    Ref<ComponentList<RectMask2D>> masks = ListPool<Ref<RectMask2D>>::Get();
    Ref<ComponentList<Canvas>> canvases = ListPool<Ref<Canvas>>::Get();
    // The clippable's object rather than its rectangle: a bare text object has none.
    Ref<GameObject> own = clippable->get_gameObject();
    own->GetComponentsInParent<RectMask2D>(false, masks);
    Ref<RectMask2D> parent;
    for (int32_t i = 0; i < masks->get_Count(); ++i) {
        Ref<RectMask2D> mask = masks->get_Item(i);
        if (Object::op_Equality(mask->get_gameObject(), own) || !mask->get_isActiveAndEnabled())
            continue;
        own->GetComponentsInParent<Canvas>(false, canvases);
        if (!SortedCanvasBetween(canvases, mask->get_transform()))
            parent = mask;
        break;
    }
    ListPool<Ref<RectMask2D>>::Release(masks);
    ListPool<Ref<Canvas>>::Release(canvases);
    return parent;
}

void MaskQueries::CollectClipChain(Ref<RectMask2D> clipper,
                                   Ref<System::Collections::Generic::List<Ref<RectMask2D>>> masks)
{
    masks->Clear();
    Ref<ComponentList<RectMask2D>> chain = ListPool<Ref<RectMask2D>>::Get();
    Ref<ComponentList<Canvas>> canvases = ListPool<Ref<Canvas>>::Get();
    clipper->GetComponentsInParent<RectMask2D>(false, chain);
    if (chain->get_Count() > 0)
        clipper->GetComponentsInParent<Canvas>(false, canvases);
    for (int32_t i = chain->get_Count() - 1; i >= 0; --i) {
        Ref<RectMask2D> mask = chain->get_Item(i);
        if (!mask->IsActive())
            continue;
        if (!SortedCanvasBetween(canvases, mask->get_transform()))
            masks->Add(mask);
    }
    ListPool<Ref<RectMask2D>>::Release(chain);
    ListPool<Ref<Canvas>>::Release(canvases);
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::MaskQueries;

TARNIC_DEFINE_CLASS(MaskQueries, "VorlaEngine.UI", "MaskQueries", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, MaskQueries, NotifyStencilChanged);
    TARNIC_METHOD(b, MaskQueries, FindSortingRoot);
    TARNIC_METHOD(b, MaskQueries, CountStencilDepth);
    TARNIC_METHOD(b, MaskQueries, NotifyRectMaskChanged);
    TARNIC_METHOD(b, MaskQueries, IsSelfOrBelow);
    TARNIC_METHOD(b, MaskQueries, FindClipParent);
    TARNIC_METHOD(b, MaskQueries, CollectClipChain);
})
