// Game.UI.HeadingLabel: a one-line menu heading: its bar (the first graphic below) grows to
// its designed width in 0.133336 s after a delay, then the text types in at 0.0083335 s a
// character; closing erases the text (within the bar step) and shrinks the bar. The page
// calls Update every frame; it is true until the closing ends. Text index 0 gives no new
// text.
#pragma once

#include <cstdint>

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class RectTransform;
}

namespace Game {
class TypewriterText;
}

namespace Game::UI {

class HeadingLabel : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(HeadingLabel, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kOpening = 0,
        kOpen = 1,
        kClosing = 2,
        kClosed = 3,
    };
    static constexpr float kBarStep = 0.133336f;
    static constexpr float kTypeInterval = 0.0083335f;
    static constexpr float kCarryMinimum = 0.00001f;

    HeadingLabel();

    void Init();
    void Open(int32_t textIndex, float delay);
    void Close(float delay);
    void ShowImmediate(int32_t textIndex);
    void Hide();
    bool Update(float deltaTime);
    bool IsAnimating() const { return state == kOpening || state == kClosing; }

    Ref<VorlaEngine::RectTransform> bar;
    Ref<TypewriterText> typewriter;
    int32_t state;
    float time;
    float width;
    float height;
    float fullWidth;

private:
    void Animate(float deltaTime);
    void SetWidth(float value);
};

// An erase interval: at most `interval`, and short enough that `steps` of it fit in `span`.
float MenuEraseInterval(float interval, float span, int32_t steps);

} // namespace Game::UI
