#include "Game/framework/ui/TypewriterText.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"
#include "Scripting/VorlaEngine/math/Mathf.h"

namespace Game {

using VorlaEngine::Mathf;

TypewriterText::TypewriterText()
    : m_Interval(0.0f), m_Elapsed(0.0f), m_Duration(0.0f), m_Length(0), m_Running(false), m_Erasing(false), m_Count(0)
{
    m_Builder = TarnicNew<System::Text::StringBuilder>(kBuilderCapacity, kBuilderCapacity);
}

void TypewriterText::Replace(Ref<System::String> text)
{
    // Refused before the builder is touched, so that the earlier text stays whole.
    if (text->GetLength() >= m_Builder->get_MaxCapacity())
        tarnic_raise_argument_out_of_range("value", "The length cannot be greater than the capacity.");
    m_Builder->Clear();
    m_Builder->Append(text);
    m_Builder->Append(u'\0');
    m_Length = m_Builder->get_Length();
}

void TypewriterText::Init()
{
    m_Text = GetComponent<VorlaEngine::UI::Text>();
    Replace(m_Text->get_text());
}

void TypewriterText::SetText(Ref<System::String> text)
{
    m_Running = false;
    m_Erasing = false;
    if (text)
        Replace(text);
    m_Text->set_text(System::String::get_Empty());
}

void TypewriterText::SetTextImmediate(Ref<System::String> text)
{
    m_Running = false;
    m_Erasing = false;
    if (text)
        Replace(text);
    m_Text->set_text(m_Builder->ToString());
}

void TypewriterText::Start(float interval, float delay)
{
    m_Interval = interval;
    m_Elapsed = -delay;
    m_Duration = static_cast<float>(m_Length) * interval;
    m_Count = m_Builder->get_Length();
    m_Running = true;
}

void TypewriterText::StartErase(float interval, float delay)
{
    m_Interval = interval;
    m_Elapsed = -delay;
    m_Duration = static_cast<float>(m_Length) * interval;
    m_Count = m_Text->get_text()->GetLength();
    m_Running = true;
    m_Erasing = true;
}

void TypewriterText::ShowCount(int32_t count)
{
    m_Elapsed = m_Interval * static_cast<float>(count);
    // Shown even when no run is under way; the run state stays as it is.
    const bool running = m_Running;
    m_Running = true;
    Update(0.0f);
    m_Running = running && m_Running;
}

void TypewriterText::Update(float dt)
{
    if (!m_Running)
        return;
    m_Elapsed += dt;
    if (m_Duration <= m_Elapsed) {
        m_Elapsed = m_Duration;
        m_Running = false;
    }
    int32_t n = Mathf::Clamp(Mathf::RoundToInt(m_Elapsed / m_Interval), 0, m_Count);
    if (m_Erasing)
        n = m_Count - n;
    m_Text->set_text(m_Builder->ToString(0, n));
}

float TypewriterText::GetTextMetric()
{
    return m_Text->get_preferredWidth();
}

} // namespace Game

using Game::TypewriterText;

TARNIC_DEFINE_CLASS(Game::TypewriterText, "Game", "TypewriterText", [](TarnicClassBuilder& b) {
    b.Field("text", &TypewriterText::m_Text, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("builder", &TypewriterText::m_Builder, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("interval", &TypewriterText::m_Interval, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("elapsed", &TypewriterText::m_Elapsed, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("duration", &TypewriterText::m_Duration, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("length", &TypewriterText::m_Length, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("running", &TypewriterText::m_Running, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("erasing", &TypewriterText::m_Erasing, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("count", &TypewriterText::m_Count, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, TypewriterText, Init);
    TARNIC_METHOD(b, TypewriterText, SetText);
    TARNIC_METHOD(b, TypewriterText, SetTextImmediate);
    // Start (interval, delay) and Update (dt) stay out of the record: under those names the
    // engine would take them for its parameterless messages and report them as faulty.
    TARNIC_METHOD(b, TypewriterText, StartErase);
    TARNIC_METHOD(b, TypewriterText, Stop);
    TARNIC_METHOD(b, TypewriterText, ShowCount);
    TARNIC_METHOD(b, TypewriterText, GetLength);
    TARNIC_METHOD(b, TypewriterText, GetDuration);
    TARNIC_METHOD(b, TypewriterText, IsRunning);
    TARNIC_METHOD(b, TypewriterText, GetTextMetric);
})
