// Game.UI.MessageTicker: a one-line message bar. Open unfolds the bar and grows its icons
// (0.2 s); the message slides in from the right edge of its parent (1 s), rests (1 s), then
// scrolls left at 60 units a second until it has left, and comes in again, endlessly. Close
// hides it at once (the fold of state 4 runs unseen while the owner keeps calling Update).
// The owner calls Update every frame; the text's local position is written at its end.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class GameObject;
class RectTransform;
class Transform;
namespace UI {
class Text;
}
} // namespace VorlaEngine

namespace Game::UI {

class MessageTicker : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(MessageTicker, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kOpening = 0,
        kSliding = 1,
        kResting = 2,
        kScrolling = 3,
        kClosing = 4,
        kClosed = 5,
    };
    static constexpr float kFoldTime = 0.2f;
    static constexpr float kSlideTime = 1.0f;
    static constexpr float kRestTime = 1.0f;
    static constexpr float kScrollSpeed = 60.0f;
    static constexpr float kCarryMinimum = 0.00001f;

    MessageTicker();

    void Init(Ref<System::String> message);
    void SetText(Ref<System::String> message);
    void ResetPosition();
    void Open();
    void ShowImmediate();
    void Close();
    void Hide();
    void Update(float deltaTime);
    Ref<System::String> GetText();

    // Serialized: the bar whose width unfolds, the icons scaled with it.
    Ref<VorlaEngine::RectTransform> bar;
    Ref<Array<Ref<VorlaEngine::Transform>>> icons;
    Ref<VorlaEngine::GameObject> holder;
    Ref<VorlaEngine::RectTransform> textRect;
    float textX;
    float textY;
    float textZ;
    int32_t state;
    float time;
    Ref<VorlaEngine::UI::Text> text;
    // Where the message starts sliding in, where it rests, where it has scrolled out.
    float entryX;
    float restX;
    float endX;
    float barFullWidth;
    float barFullHeight;

private:
    float ParentWidth();
    void SetIconScale(float scale);
    void PlaceText();
};

} // namespace Game::UI
