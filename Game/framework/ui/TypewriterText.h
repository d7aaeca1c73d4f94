// Game.TypewriterText: reveals the UI text on its object character by character (or erases
// it), one character every interval after a delay. The full text is kept in a builder of at
// most 550 units with a trailing code-0 character, which the last interval of a run shows.
#pragma once

#include <cstdint>

#include "Platform/tarnic/text/StringBuilder.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {

class TypewriterText : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(TypewriterText, VorlaEngine::ScriptBehaviour)
    TypewriterText();

    static constexpr int32_t kBuilderCapacity = 550;

    // Takes the object's UI text and its current string.
    void Init();
    // Stops the run and replaces the text (null keeps the earlier one); shows nothing until a
    // run starts. Past 549 characters the builder raises System.ArgumentOutOfRangeException.
    void SetText(Ref<System::String> text);
    // As SetText, but shows the whole text at once.
    void SetTextImmediate(Ref<System::String> text);
    void Start(float interval, float delay);
    void StartErase(float interval, float delay);
    void Stop() { m_Running = false; }
    void ShowCount(int32_t count);
    void Update(float dt);
    int32_t GetLength() const { return m_Length; }
    float GetDuration() const { return m_Duration; }
    bool IsRunning() const { return m_Running; }
    // The text's preferred width, which the screens size their frames by.
    float GetTextMetric();

    Ref<VorlaEngine::UI::Text> m_Text;
    Ref<System::Text::StringBuilder> m_Builder;
    float m_Interval;
    float m_Elapsed;
    float m_Duration;
    int32_t m_Length;
    bool m_Running;
    bool m_Erasing;
    int32_t m_Count;

private:
    void Replace(Ref<System::String> text);
};

} // namespace Game
