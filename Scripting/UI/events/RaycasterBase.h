// VorlaEngine.EventSystems.RaycasterBase: the base of every raycaster, a component that finds
// the objects a pointer hits in one source of hittable things and appends them to the event
// system's hit list. It is in the RaycasterRegistry exactly while enabled. The concrete
// raycasters (graphics, 3D and 2D physics) derive from it.
#pragma once

#include <cstdint>

#include "Platform/tarnic/collections/TarnicList.h"
#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/UI/events/EventData.h"

namespace VorlaEngine::EventSystems {

class RaycasterBase : public UIComponent
{
    TARNIC_CLASS(RaycasterBase, UIComponent)

    typedef System::Collections::Generic::List<RaycastResult> ResultList;

    // Appends this raycaster's hits under the pointer.
    virtual void Raycast(Ref<PointerEventData> eventData, Ref<ResultList> resultAppendList) = 0;
    virtual Ref<Camera> get_eventCamera() = 0;
    // Obsolete: 0 (the two priorities below replace it).
    virtual int32_t get_priority() { return 0; }
    // Tie-breaks between raycasters' hits; the lowest value by default.
    virtual int32_t get_sortOrderPriority() { return INT32_MIN; }
    virtual int32_t get_renderOrderPriority() { return INT32_MIN; }
    Ref<TarnicString> ToString() override;

    void OnEnable() override;
    void OnDisable() override;
};

} // namespace VorlaEngine::EventSystems
