#include "Game/ui/ending/EpilogueData.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::UI {

Quote::Quote()
    : m_Flags(0), m_Move(0), m_Voice(0), m_MoveTime(0), m_MoveDelay(0), m_TextDelay(0), m_WaitVoice(false),
      m_MarkA(false), m_MarkB(false), m_MarkC(false), m_Wait(0)
{
}

Page::Page() : m_Kind(0), m_Time(0)
{
    m_Quotes = Array<Ref<Quote>>::New(0);
}

EpilogueData::EpilogueData()
{
    if (!m_Pages) {
        m_Pages = Array<Ref<Page>>::New(kNewPages);
        for (int32_t i = 0; i < kNewPages; ++i)
            m_Pages[i] = TarnicNew<Page>();
    }
}

} // namespace Game::UI

using Game::UI::EpilogueData;
using Game::UI::Page;
using Game::UI::Quote;

namespace {
const uint32_t kSerializablePage = 0x2000;
}

TARNIC_DEFINE_CLASS(Game::UI::Quote, "Game.UI", "Quote", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializablePage);
    b.Field("flags", &Quote::m_Flags);
    b.Field("move", &Quote::m_Move);
    b.Field("sprite", &Quote::m_Sprite);
    b.Field("text", &Quote::m_Text);
    b.Field("voice", &Quote::m_Voice);
    b.Field("moveTime", &Quote::m_MoveTime);
    b.Field("moveDelay", &Quote::m_MoveDelay);
    b.Field("textDelay", &Quote::m_TextDelay);
    b.Field("waitVoice", &Quote::m_WaitVoice);
    b.Field("markA", &Quote::m_MarkA);
    b.Field("markB", &Quote::m_MarkB);
    b.Field("markC", &Quote::m_MarkC);
    b.Field("wait", &Quote::m_Wait);
    TarnicAddConstructor<Quote>(b);
})
TARNIC_DEFINE_CLASS(Game::UI::Page, "Game.UI", "Page", [](TarnicClassBuilder& b) {
    b.TypeAttributes(kSerializablePage);
    b.Field("quotes", &Page::m_Quotes);
    b.Field("kind", &Page::m_Kind);
    b.Field("time", &Page::m_Time);
    TarnicAddConstructor<Page>(b);
})
TARNIC_DEFINE_CLASS(Game::UI::EpilogueData, "Game.UI", "EpilogueData",
                    [](TarnicClassBuilder& b) { b.Field("pages", &EpilogueData::m_Pages); })
