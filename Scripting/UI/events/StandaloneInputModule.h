// VorlaEngine.EventSystems.StandaloneInputModule: mouse, touch and keyboard/controller
// navigation in one module. Each processed frame it sends the update event to the selected
// object, then navigation (move with key-repeat timing, submit, cancel), then the touches of
// the frame, or the mouse when there were none. VorlaEngine.EventSystems.TouchInputModule is
// the older touch-only module; without touch it fakes one finger from the left mouse button.
// Main thread only.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicString.h"
#include "Scripting/UI/events/PointerModuleBase.h"

namespace VorlaEngine::EventSystems {

class StandaloneInputModule final : public PointerModuleBase
{
    TARNIC_CLASS_WITH_CTORS(StandaloneInputModule, PointerModuleBase)
    StandaloneInputModule();

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void ActivateModule() override;
    void DeactivateModule() override;
    void Process() override;

    // Each true when the record was used.
    bool SendUpdateEventToSelectedObject();
    bool SendMoveEventToSelectedObject();
    bool SendSubmitEventToSelectedObject();
    Vector2 GetRawMoveVector();
    // True when there were touches this frame.
    bool ProcessTouchEvents();
    void ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released);
    void ProcessMouseEvent() { ProcessMouseEvent(0); }
    void ProcessMouseEvent(int32_t id);
    void ProcessMousePress(Ref<ButtonFrameData> data);

    Ref<System::String> get_horizontalAxis() { return m_HorizontalAxis; }
    void set_horizontalAxis(Ref<System::String> value) { m_HorizontalAxis = value; }
    Ref<System::String> get_verticalAxis() { return m_VerticalAxis; }
    void set_verticalAxis(Ref<System::String> value) { m_VerticalAxis = value; }
    Ref<System::String> get_submitButton() { return m_SubmitButton; }
    void set_submitButton(Ref<System::String> value) { m_SubmitButton = value; }
    Ref<System::String> get_cancelButton() { return m_CancelButton; }
    void set_cancelButton(Ref<System::String> value) { m_CancelButton = value; }
    float get_inputActionsPerSecond() const { return m_InputActionsPerSecond; }
    void set_inputActionsPerSecond(float value) { m_InputActionsPerSecond = value; }
    float get_repeatDelay() const { return m_RepeatDelay; }
    void set_repeatDelay(float value) { m_RepeatDelay = value; }
    bool get_forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    // Obsolete: the same flag as forceModuleActive.
    bool get_allowActivationOnMobileDevice() const { return m_ForceModuleActive; }
    void set_allowActivationOnMobileDevice(bool value) { m_ForceModuleActive = value; }
    // Obsolete: always 0 (mouse and keyboard are handled together).
    int32_t get_inputMode() const { return 0; }

    float m_PrevActionTime;
    Vector2 m_LastMoveVector;
    int32_t m_ConsecutiveMoveCount;
    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    Ref<System::String> m_HorizontalAxis;
    Ref<System::String> m_VerticalAxis;
    Ref<System::String> m_SubmitButton;
    Ref<System::String> m_CancelButton;
    float m_InputActionsPerSecond;
    float m_RepeatDelay;
    bool m_ForceModuleActive;
};

class TouchInputModule final : public PointerModuleBase
{
    TARNIC_CLASS(TouchInputModule, PointerModuleBase)

    void UpdateModule() override;
    bool IsModuleSupported() override;
    bool ShouldActivateModule() override;
    void DeactivateModule() override;
    void Process() override;
    Ref<TarnicString> ToString() override;

    // True when the platform has no touch (the left mouse button stands in for a finger).
    bool UseFakeInput();
    void FakeTouches();
    void ProcessTouchEvents();
    void ProcessTouchPress(Ref<PointerEventData> pointerEvent, bool pressed, bool released);

    bool get_forceModuleActive() const { return m_ForceModuleActive; }
    void set_forceModuleActive(bool value) { m_ForceModuleActive = value; }
    // Obsolete: the same flag as forceModuleActive.
    bool get_allowActivationOnStandalone() const { return m_ForceModuleActive; }
    void set_allowActivationOnStandalone(bool value) { m_ForceModuleActive = value; }

    Vector2 m_LastMousePosition;
    Vector2 m_MousePosition;
    bool m_ForceModuleActive;
};

} // namespace VorlaEngine::EventSystems
