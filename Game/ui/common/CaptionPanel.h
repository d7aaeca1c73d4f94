// Game.UI.CaptionPanel: a two-line menu caption: after a delay its bars grow (0.133336 s),
// line 2 types in while the second bar grows; line 1 types from the Open call on. Closing
// erases both lines and shrinks the second bar, then the bars. The page calls Update every
// frame; it is true until the closing ends. Text index 0 gives no new text.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class RectTransform;
}

namespace Game {
class TypewriterText;
}

namespace Game::UI {

class CaptionPanel : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(CaptionPanel, VorlaEngine::ScriptBehaviour)

    enum State : int32_t
    {
        kBarsOpening = 0,
        kSecondOpening = 1,
        kOpen = 2,
        kSecondClosing = 3,
        kBarsClosing = 4,
        kClosed = 5,
    };
    static constexpr float kBarStep = 0.133336f;
    static constexpr float kTypeInterval = 0.016667f;
    static constexpr float kEraseInterval = 0.0083335f;
    static constexpr float kCarryMinimum = 0.00001f;

    CaptionPanel();

    void Init();
    void Open(int32_t index1, int32_t index2, float delay);
    void Close(float delay);
    void ShowImmediate(int32_t index1, int32_t index2);
    void Retype(int32_t index1, int32_t index2);
    void Hide();
    bool Update(float deltaTime);
    bool IsOpen() const { return state == kOpen; }
    bool IsAnimating() const { return state != kClosed && state != kOpen; }

    // Serialized.
    Ref<Array<Ref<VorlaEngine::RectTransform>>> bars;
    Ref<VorlaEngine::RectTransform> secondBar;
    Ref<TypewriterText> line1;
    Ref<TypewriterText> line2;
    int32_t state;
    float time;
    float barsWidth;
    float barsHeight;
    float secondWidth;
    float secondHeight;
    float barsFullWidth;
    float secondFullWidth;
    Ref<VorlaEngine::RectTransform> line1Rect;
    Ref<VorlaEngine::RectTransform> line2Rect;
    float line1Width;
    float line2Width;

private:
    void Animate(float deltaTime, float frameTime);
    void SetBarsWidth(float value);
    void SetSecondWidth(float value);
    // A new text for a line (index not 0), moved by half its width change.
    void Replace(Ref<TypewriterText> line, Ref<VorlaEngine::RectTransform> rect, float& lineWidth, int32_t index);
};

} // namespace Game::UI
