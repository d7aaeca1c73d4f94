#include "Scripting/UI/events/EventInterfaces.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/UI/events/EventData.h"

using namespace VorlaEngine::EventSystems;

TARNIC_DEFINE_INTERFACE(IEventTarget, "VorlaEngine.EventSystems", "IEventTarget", &TarnicNoMembers)
TARNIC_DEFINE_INTERFACE(IPointerEnterTarget, "VorlaEngine.EventSystems", "IPointerEnterTarget",
                        [](TarnicClassBuilder& b) {
                            b.Interface(&IEventTarget::StaticClass);
                            TARNIC_VIRTUAL_METHOD(b, IPointerEnterTarget, HandlePointerEnter);
                        })
TARNIC_DEFINE_INTERFACE(IPointerExitTarget, "VorlaEngine.EventSystems", "IPointerExitTarget",
                        [](TarnicClassBuilder& b) {
                            b.Interface(&IEventTarget::StaticClass);
                            TARNIC_VIRTUAL_METHOD(b, IPointerExitTarget, HandlePointerExit);
                        })
TARNIC_DEFINE_INTERFACE(IPointerDownTarget, "VorlaEngine.EventSystems", "IPointerDownTarget",
                        [](TarnicClassBuilder& b) {
                            b.Interface(&IEventTarget::StaticClass);
                            TARNIC_VIRTUAL_METHOD(b, IPointerDownTarget, HandlePointerDown);
                        })
TARNIC_DEFINE_INTERFACE(IPointerUpTarget, "VorlaEngine.EventSystems", "IPointerUpTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, IPointerUpTarget, HandlePointerUp);
})
TARNIC_DEFINE_INTERFACE(IPointerClickTarget, "VorlaEngine.EventSystems", "IPointerClickTarget",
                        [](TarnicClassBuilder& b) {
                            b.Interface(&IEventTarget::StaticClass);
                            TARNIC_VIRTUAL_METHOD(b, IPointerClickTarget, HandlePointerClick);
                        })
TARNIC_DEFINE_INTERFACE(IDragPrepareTarget, "VorlaEngine.EventSystems", "IDragPrepareTarget",
                        [](TarnicClassBuilder& b) {
                            b.Interface(&IEventTarget::StaticClass);
                            TARNIC_VIRTUAL_METHOD(b, IDragPrepareTarget, HandleDragPrepare);
                        })
TARNIC_DEFINE_INTERFACE(IDragBeginTarget, "VorlaEngine.EventSystems", "IDragBeginTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, IDragBeginTarget, HandleDragBegin);
})
TARNIC_DEFINE_INTERFACE(IDragTarget, "VorlaEngine.EventSystems", "IDragTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, IDragTarget, HandleDrag);
})
TARNIC_DEFINE_INTERFACE(IDragEndTarget, "VorlaEngine.EventSystems", "IDragEndTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, IDragEndTarget, HandleDragEnd);
})
TARNIC_DEFINE_INTERFACE(IDropTarget, "VorlaEngine.EventSystems", "IDropTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, IDropTarget, HandleDrop);
})
TARNIC_DEFINE_INTERFACE(IScrollTarget, "VorlaEngine.EventSystems", "IScrollTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, IScrollTarget, HandleScroll);
})
TARNIC_DEFINE_INTERFACE(ISelectedUpdateTarget, "VorlaEngine.EventSystems", "ISelectedUpdateTarget",
                        [](TarnicClassBuilder& b) {
                            b.Interface(&IEventTarget::StaticClass);
                            TARNIC_VIRTUAL_METHOD(b, ISelectedUpdateTarget, HandleSelectedUpdate);
                        })
TARNIC_DEFINE_INTERFACE(ISelectTarget, "VorlaEngine.EventSystems", "ISelectTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, ISelectTarget, HandleSelect);
})
TARNIC_DEFINE_INTERFACE(IDeselectTarget, "VorlaEngine.EventSystems", "IDeselectTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, IDeselectTarget, HandleDeselect);
})
TARNIC_DEFINE_INTERFACE(IMoveTarget, "VorlaEngine.EventSystems", "IMoveTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, IMoveTarget, HandleMove);
})
TARNIC_DEFINE_INTERFACE(ISubmitTarget, "VorlaEngine.EventSystems", "ISubmitTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, ISubmitTarget, HandleSubmit);
})
TARNIC_DEFINE_INTERFACE(ICancelTarget, "VorlaEngine.EventSystems", "ICancelTarget", [](TarnicClassBuilder& b) {
    b.Interface(&IEventTarget::StaticClass);
    TARNIC_VIRTUAL_METHOD(b, ICancelTarget, HandleCancel);
})
