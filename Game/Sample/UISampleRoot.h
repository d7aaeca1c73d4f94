// Game.Sample.UISampleRoot: the UI sample's root script. In Start it selects the sample text
// through the current event system; the text's event trigger calls OnSelected back, which
// logs "UISample: selected <name>"; the tap graphic's trigger logs its clicks and drags, and
// the button, the two grouped toggles, the slider and the name field log their events. Start
// also builds, with the standard control factory under the sample canvas, a scroll view of
// ten texts in a vertical group and a dropdown of the three sample options whose value
// listener logs "UISample: option <i>".
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class Sprite;
} // namespace VorlaEngine
namespace VorlaEngine::EventSystems {
class SystemEventData;
}

namespace Game::Sample {

class UISampleRoot final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(UISampleRoot, VorlaEngine::ScriptBehaviour)

    void Start();
    void OnSelected(Ref<VorlaEngine::EventSystems::SystemEventData> eventData);
    // The tap graphic's trigger: "UISample: click <count>" and "UISample: drag".
    void OnTapClick(Ref<VorlaEngine::EventSystems::SystemEventData> eventData);
    void OnTapDrag(Ref<VorlaEngine::EventSystems::SystemEventData> eventData);
    // The widgets: "UISample: button", "UISample: toggle <i> <on>", "UISample: slider <value>".
    void OnButtonClick();
    void OnToggle0(bool on);
    void OnToggle1(bool on);
    void OnSliderChanged(float value);
    // The name field's edit-ended listener: "UISample: edit <text>".
    void OnNameEdited(Ref<System::String> text);
    // The dropdown's value listener: "UISample: option <i>".
    void OnOptionChosen(int32_t index);

    Ref<VorlaEngine::GameObject> sampleText;
    // The canvas the built controls go under and the sprite they draw with.
    Ref<VorlaEngine::GameObject> canvas;
    Ref<VorlaEngine::Sprite> panelSprite;

private:
    void BuildControls();
};

} // namespace Game::Sample
