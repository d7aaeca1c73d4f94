// Game.InGame.ResultShareButton: button 0 of the stage-clear results. A click stores the
// run's best (ScoreCounter::SaveResult(true)) and shares a screenshot with the result text
// "<format of the system language>" over the stage, the play mode's name, the score and the
// closing text "#Vorla" (GameManager::ShareScreenshot, run as a coroutine on this component).
// A play mode without a name logs an error and shares nothing. Every other notification of
// the button interface does nothing.
#pragma once

#include <cstdint>

#include "Game/ui/common/ITouchButton.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Transform;
} // namespace VorlaEngine

namespace Game::InGame {

class ResultShareButton final : public VorlaEngine::ScriptBehaviour, public virtual Game::UI::ITouchButton
{
    TARNIC_CLASS_WITH_CTORS(ResultShareButton, VorlaEngine::ScriptBehaviour)

    static constexpr const char* kClosingText = "#Vorla";

    ResultShareButton();

    void Init(int32_t id);
    int32_t get_Id() { return m_Id; }
    void set_Id(int32_t value) { m_Id = value; }
    VorlaEngine::Rect GetRect();
    void OnClick();
    // The text a click shares, or null (with the error logged) for a play mode without a name.
    static Ref<System::String> MakeShareText();

    int32_t get_Index() override { return m_Id; }
    void set_Index(int32_t value) override { m_Id = value; }
    VorlaEngine::Rect GetTouchRect() override { return GetRect(); }
    int32_t GetIntValue() override { return 0; }
    void SetIntValue(int32_t) override {}
    float GetValue() override { return 0; }
    void SetValue(float) override {}
    VorlaEngine::Color GetColor() override;
    void SetColor(VorlaEngine::Color) override {}
    bool IgnoresDragOut() override { return false; }
    void SetIndex(int32_t index) override { Init(index); }
    void Hold() override {}
    void Press() override {}
    void Release() override {}
    void Click() override { OnClick(); }

    VorlaEngine::Vector2 m_Size;
    Ref<VorlaEngine::Transform> m_CachedTransform;
    int32_t m_Id;
};

} // namespace Game::InGame
