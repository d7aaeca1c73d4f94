// The layout contract: components beside a RectTransform that report the sizes their
// rectangle wants (size sources; a negative size sets nothing), that set sizes (drivers; the
// child drivers position their children, the self drivers size their own rectangle and run
// first), and children that layout groups leave out (ignorable).
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine::UI {

class ILayoutSizeSource
{
    TARNIC_INTERFACE(ILayoutSizeSource)
    // Called before the getters of that axis, so that they may return cached results.
    virtual void ComputeHorizontalInput() = 0;
    virtual void ComputeVerticalInput() = 0;
    virtual float get_minWidth() = 0;
    virtual float get_preferredWidth() = 0;
    virtual float get_flexibleWidth() = 0;
    virtual float get_minHeight() = 0;
    virtual float get_preferredHeight() = 0;
    virtual float get_flexibleHeight() = 0;
    virtual int32_t get_layoutPriority() = 0;
};

class ILayoutDriver
{
    TARNIC_INTERFACE(ILayoutDriver)
    virtual void ApplyHorizontalLayout() = 0;
    virtual void ApplyVerticalLayout() = 0;
};

// A driver that positions its children: an active one on a parent moves the layout root up.
class ILayoutChildDriver : public virtual ILayoutDriver
{
    TARNIC_INTERFACE(ILayoutChildDriver)
};

// A driver that sizes its own rectangle: it runs before the other drivers of its object.
class ILayoutSelfDriver : public virtual ILayoutDriver
{
    TARNIC_INTERFACE(ILayoutSelfDriver)
};

class ILayoutIgnorable
{
    TARNIC_INTERFACE(ILayoutIgnorable)
    virtual bool get_ignoreLayout() = 0;
};

} // namespace VorlaEngine::UI
