// Game.UI.EpilogueData: the picture story of one language, an asset of pages. Page i drives
// the screen's page object i; a page is a list of steps (each may type a line, with a voice
// of sheet 7, and bring in the page's next picture from a side), the way to the next page
// (kind 1 slides the row, other kinds fade the pictures out) and that change's length.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

namespace VorlaEngine {
class Sprite;
}

namespace Game::UI {

class Quote final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Quote, System::Object)

    // Flag bits: the step types its text; the step brings in the page's next picture.
    static constexpr int32_t kTextBit = 1;
    static constexpr int32_t kMoveBit = 2;

    Quote();

    int32_t m_Flags;
    int32_t m_Move; // 1 from +30 x, 2 from +10 y, 3 from -10 y, 4 from -30 x, else in place
    Ref<VorlaEngine::Sprite> m_Sprite;
    Ref<System::String> m_Text;
    int32_t m_Voice;
    float m_MoveTime;
    float m_MoveDelay;
    float m_TextDelay;
    bool m_WaitVoice;
    bool m_MarkA; // kept in the record; the screen does not read the three marks
    bool m_MarkB;
    bool m_MarkC;
    float m_Wait;
};

class Page final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Page, System::Object)
    static constexpr int32_t kSlide = 1;
    Page();

    int32_t GetQuoteCount() { return m_Quotes ? m_Quotes->GetLength() : 0; }

    Ref<Array<Ref<Quote>>> m_Quotes;
    int32_t m_Kind;
    float m_Time;
};

class EpilogueData : public VorlaEngine::ManagedAsset
{
    TARNIC_CLASS_WITH_CTORS(EpilogueData, VorlaEngine::ManagedAsset)
    static constexpr int32_t kNewPages = 10;
    EpilogueData();

    Ref<Array<Ref<Page>>> m_Pages;
};

} // namespace Game::UI
