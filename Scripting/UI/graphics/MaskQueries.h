// VorlaEngine.UI.MaskQueries: the hierarchy questions of masking. The stencil half counts
// the active masks between a graphic and its sorting root (the nearest canvas with its own
// sorting, else the outermost canvas); the rectangle half finds a clippable's clipping parent
// and a rect mask's chain of enclosing rect masks, neither reaching through a canvas with
// its own sorting. Both tell the components below a changed mask to look again.
#pragma once

#include "Platform/tarnic/collections/TarnicList.h"

namespace VorlaEngine {
class Component;
class Transform;
} // namespace VorlaEngine

namespace VorlaEngine::UI {

class IRectClippable;
class RectMask2D;

class MaskQueries final : public System::Object
{
    TARNIC_CLASS(MaskQueries, System::Object)

    static void NotifyStencilChanged(Ref<Component> mask);
    static Ref<Transform> FindSortingRoot(Ref<Transform> start);
    // Masks on the transform's own object and above stop are not counted.
    static int32_t CountStencilDepth(Ref<Transform> transform, Ref<Transform> stop);

    static void NotifyRectMaskChanged(Ref<Component> mask);
    static bool IsSelfOrBelow(Ref<Transform> father, Ref<Transform> child);
    static Ref<RectMask2D> FindClipParent(Ref<IRectClippable> clippable);
    // Outermost first.
    static void CollectClipChain(Ref<RectMask2D> clipper,
                                 Ref<System::Collections::Generic::List<Ref<RectMask2D>>> masks);
};

} // namespace VorlaEngine::UI
