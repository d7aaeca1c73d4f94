// Game.UI.UIWindow: the game's modal message window (a framed message with a cancel and a
// decide button, or the decide button alone). Its owner instantiates the window prefab,
// calls Prepare once with its listener, Update every frame with the game's frame time, and
// ShowMessage / ShowMessageSingle with an index of GameConfig's dialog table; the window
// unfolds from a thin line (width 0.1 s, then height 0.2 s), reports the button the finger
// was lifted over, and folds back the same way on Close. Touches come only from the root
// manager's touch facade, never from the UI event system; a choice needs a fresh touch after
// the window is shown. Main thread only.
//
// The window expects its four serialized fields set and a message index inside the table
// (otherwise the managed null-reference or index error leaves the call); corner decorations
// beyond the ones its children hold are skipped.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/math/Rect.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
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

class IPanelDecoration;
class IWindowListener;

class UIWindow : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(UIWindow, VorlaEngine::ScriptBehaviour)

    // The window prefab's resource path, for the screens that ask a question.
    static constexpr const char* kPrefabPath = "UI/Window";
    // The in-game confirmation window's (the pause menu's quit question).
    static constexpr const char* kConfirmPrefabPath = "UI/ConfirmWindow";

    enum State : int32_t
    {
        kClosed = 0,
        kWidening = 1,
        kHeightening = 2,
        kOpen = 3,
        kLowering = 4,
        kNarrowing = 5,
    };
    static constexpr float kWidenTime = 0.1f;
    static constexpr float kHeightenTime = 0.2f;
    // The thin line's height the frame unfolds from and folds to.
    static constexpr float kLineHeight = 5.0f;
    // Corners 0 and 2 rest at the bright alpha, 1 and 3 at half of it.
    static constexpr float kCornerAlpha = 0.07f;
    static constexpr float kCornerHalfAlpha = 0.035f;
    static constexpr float kQuarterTurn = 0.7853982f;
    static constexpr float kCarryMinimum = 0.00001f;
    static constexpr int32_t kCancel = 0;
    static constexpr int32_t kDecide = 1;

    UIWindow();

    void Prepare(Ref<IWindowListener> listener);
    void ShowMessage(int32_t index, bool immediate);
    void ShowMessageSingle(int32_t index, bool immediate);
    void Update(float deltaTime);
    void Close(bool immediate);
    bool IsOpen() { return m_State != kClosed; }
    int32_t GetState() const { return m_State; }

    // Serialized: the frame whose size is animated, the message line, the two buttons.
    Ref<VorlaEngine::RectTransform> windowFrame;
    Ref<VorlaEngine::UI::Text> message;
    Ref<VorlaEngine::GameObject> cancelButton;
    Ref<VorlaEngine::GameObject> decideButton;

    Ref<VorlaEngine::GameObject> m_Object;
    Ref<VorlaEngine::Transform> m_Transform;
    Ref<Array<Ref<IPanelDecoration>>> m_Decorations;
    int32_t m_State;
    float m_Elapsed;
    VorlaEngine::Vector2 m_FrameSize;
    Ref<Array<Ref<VorlaEngine::RectTransform>>> m_ButtonTransforms;
    // Hit rectangles of the cancel (0) and decide (1) buttons in touch units.
    Ref<Array<VorlaEngine::Rect>> m_ButtonRects;
    // The button under the finger, -1 none.
    int32_t m_Touched;
    // Set once no finger has been down since the window was shown.
    bool m_Armed;
    Ref<IWindowListener> m_Listener;
    bool m_Single;
    VorlaEngine::Vector3 m_DecideHome;

private:
    void Layout(int32_t index, bool immediate, bool single);
    void Animate(float deltaTime);
    void ComputeButtonRects();
    void SetFrameSize(float width, float height);
    void SetCornerAlphas(float bright, float half);
    void HideDecorations();
};

} // namespace Game::UI
