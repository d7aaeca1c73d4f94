// VorlaEngine.EventSystems.PointerModuleBase: what every pointer-driven input module needs: one
// pointer record per pointer id (mouse buttons -1, -2, -3; touches by finger id), kept in the
// order the ids first appeared, the per-frame state of the three mouse buttons, a touch turned
// into a pointer record, and the hover and drag steps. The button records (ButtonFrameData,
// TrackedButton, MouseFrameState) carry one frame's press and release per button. Main
// thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicEnum.h"
#include "Scripting/UI/events/InputModuleBase.h"

namespace VorlaEngine {
struct Touch;
}

namespace VorlaEngine::EventSystems {

enum class ButtonFrameState : int32_t
{
    Pressed = 0,
    Released = 1,
    PressedAndReleased = 2,
    NotChanged = 3,
};

} // namespace VorlaEngine::EventSystems

TARNIC_ENUM(VorlaEngine::EventSystems::ButtonFrameState)

namespace VorlaEngine::EventSystems {

class ButtonFrameData final : public System::Object
{
    TARNIC_CLASS(ButtonFrameData, System::Object)

    bool PressedThisFrame() const
    {
        return buttonState == ButtonFrameState::Pressed || buttonState == ButtonFrameState::PressedAndReleased;
    }
    bool ReleasedThisFrame() const
    {
        return buttonState == ButtonFrameState::Released || buttonState == ButtonFrameState::PressedAndReleased;
    }

    ButtonFrameState buttonState;
    Ref<PointerEventData> buttonData;
};

class TrackedButton final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(TrackedButton, System::Object)
    TrackedButton();

    PointerButton button;
    Ref<ButtonFrameData> eventData;
};

class MouseFrameState final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(MouseFrameState, System::Object)
    MouseFrameState();

    typedef System::Collections::Generic::List<Ref<TrackedButton>> ButtonList;

    bool AnyPressesThisFrame();
    bool AnyReleasesThisFrame();
    // The first entry of the button, made and appended when missing.
    Ref<TrackedButton> GetButtonState(PointerButton button);
    void SetButtonState(PointerButton button, ButtonFrameState stateForMouseButton, Ref<PointerEventData> data);

    Ref<ButtonList> m_TrackedButtons;
};

class PointerModuleBase : public InputModuleBase
{
    TARNIC_CLASS_WITH_CTORS(PointerModuleBase, InputModuleBase)
    PointerModuleBase();

    typedef System::Collections::Generic::List<Ref<PointerEventData>> PointerTable;

    static constexpr int32_t kMouseLeftId = -1;
    static constexpr int32_t kMouseRightId = -2;
    static constexpr int32_t kMouseMiddleId = -3;

    virtual Ref<MouseFrameState> GetMousePointerEventData() { return GetMousePointerEventData(0); }
    // The three mouse records of this frame (the id is not used).
    virtual Ref<MouseFrameState> GetMousePointerEventData(int32_t id);
    virtual void ProcessMove(Ref<PointerEventData> pointerEvent);
    // Starts the drag past the threshold (the pressed object then gets pointer-up and loses
    // its click) and sends drag while the pointer moves.
    virtual void ProcessDrag(Ref<PointerEventData> pointerEvent);
    bool IsPointerOverGameObject(int32_t pointerId) override;
    Ref<TarnicString> ToString() override;

    // True when the record was made now.
    bool GetPointerData(int32_t id, Ref<PointerEventData>& data, bool create);
    // A lifted finger's record leaves the table; its click history (last press, click time
    // and count) waits for the next touch of the same finger, so a double tap counts.
    void RemovePointerData(Ref<PointerEventData> data);
    Ref<PointerEventData> GetTouchPointerEventData(Touch input, bool& pressed, bool& released);
    static void CopyFromTo(Ref<PointerEventData> from, Ref<PointerEventData> to);
    static ButtonFrameState StateForMouseButton(int32_t buttonId);
    Ref<PointerEventData> GetLastPointerEventData(int32_t id);
    static bool ShouldStartDrag(Vector2 pressPos, Vector2 currentPos, float threshold, bool useDragThreshold);
    // Exits for every hovered object, forgets every pointer and clears the selection.
    void ClearSelection();
    // Clears the selection unless currentOverGo's select handler is the selected object.
    void DeselectIfSelectionChanged(Ref<GameObject> currentOverGo, Ref<SystemEventData> pointerEvent);

    Ref<PointerTable> m_PointerData;
    Ref<MouseFrameState> m_MouseState;
    Ref<PointerTable> m_LiftedTouches; // the last released record of each finger id
};

} // namespace VorlaEngine::EventSystems
