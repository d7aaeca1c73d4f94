// VorlaEngine.UI.IRebuildableElement: what the canvas update registry queues, and the
// phases it rebuilds in (layout queue: the first three; graphic queue: the last two).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine {
class Transform;
}

namespace VorlaEngine::UI {

enum class RebuildPhase : int32_t
{
    BeforeLayout = 0,
    Layout = 1,
    AfterLayout = 2,
    BeforeRender = 3,
    LateBeforeRender = 4,
};

class IRebuildableElement
{
    TARNIC_INTERFACE(IRebuildableElement)
    virtual void Rebuild(RebuildPhase phase) = 0;
    // Sorting key (its depth) and the context of a logged exception.
    virtual Ref<Transform> get_transform() = 0;
    virtual void LayoutRebuildComplete() = 0;
    virtual void GraphicRebuildComplete() = 0;
    virtual bool IsDestroyed() = 0;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::RebuildPhase)
