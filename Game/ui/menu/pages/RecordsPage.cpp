#include "Game/ui/menu/pages/RecordsPage.h"

#include "Game/framework/core/FrameworkServices.h"
#include "Game/framework/core/GameConfig.h"
#include "Game/framework/save/SaveData.h"
#include "Game/ui/common/MenuText.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/Behaviour.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace Game::UI {

using System::DateTime;
using VorlaEngine::Behaviour;
using VorlaEngine::Color;
using VorlaEngine::UI::Graphic;
using VorlaEngine::UI::Text;

namespace {

constexpr uint64_t kTicksMask = (uint64_t(1) << 62) - 1;
constexpr uint64_t kLocalStampBit = uint64_t(1) << 63;

} // namespace

RecordsPage::RecordsPage() : leaving(false), mode(0), rowParts(Array<Ref<Array<Ref<Text>>>>::New(kStageCount)) {}

void RecordsPage::Init(Ref<IMenuOwner> owner)
{
    menu = owner;
    pageCanvas = GetComponent<VorlaEngine::Canvas>();
    tabParts = Array<Ref<Array<Ref<Behaviour>>>>::New(tabs->get_Length());
    for (int32_t i = 0; i < tabs->get_Length(); ++i)
        tabParts[i] = tabs[i]->GetComponentsInChildren<Behaviour>(false);
    for (int32_t k = 0; k < kStageCount; ++k)
        rowParts[k] = rows[k]->GetComponentsInChildren<Text>(true);
    pageCanvas->set_enabled(false);
}

void RecordsPage::Open(bool immediate)
{
    pageCanvas->set_enabled(true);
    leaving = false;
    mode = FrameworkServices::GetSaveData()->playMode[0];
    DrawTabs();
    if (immediate)
        menu->ShowCommandImmediate(0, 0, 21, 26);
    else
        menu->ShowCommand(0, 0, 21, 26);
    FillRows();
}

void RecordsPage::Close(bool immediate)
{
    leaving = true;
    pageCanvas->set_enabled(false);
    if (immediate)
        menu->HideCommand(-1);
    else
        menu->CloseCommand(-1);
}

bool RecordsPage::Update(float)
{
    return pageCanvas->get_enabled();
}

void RecordsPage::OnButton(int32_t button)
{
    if (leaving)
        return;
    if (button == 0) {
        menu->Back();
        FrameworkServices::PlaySound(kEffectSheet, kBackCue);
        return;
    }
    if (button != 1 && button != 2)
        return;
    const int32_t shown = button - 1;
    if (mode == shown)
        return;
    mode = shown;
    FrameworkServices::PlaySound(kEffectSheet, kStepCue);
    DrawTabs();
    FillRows();
}

void RecordsPage::DrawTabs()
{
    for (int32_t i = 0; i < tabParts->get_Length(); ++i) {
        Ref<Array<Ref<Behaviour>>> parts = tabParts[i];
        TarnicCast<Graphic>(parts[1].Get())->set_color(Color(1, 1, 1, i == mode ? 1.0f : 0.5f));
        parts[2]->set_enabled(i != mode);
    }
}

void RecordsPage::FillRows()
{
    Ref<SaveData> save = FrameworkServices::GetSaveData();
    Ref<Array<double>> bests = mode == 0 ? save->bestMode0 : save->bestMode1;
    Ref<Array<int64_t>> stamps = mode == 0 ? save->bestMode0Time : save->bestMode1Time;
    const Color color = GameConfig::GetStatics().accentColours[mode];
    for (int32_t k = 0; k < kStageCount; ++k) {
        Ref<Array<Ref<Text>>> parts = rowParts[k];
        parts[1]->set_text(System::String::Format(tarnic_string_new(kBestFormat), TarnicBox(bests[k])));
        parts[1]->set_color(color);
        parts[2]->set_text(FormatDate(stamps[k], bests[k]));
    }
}

Ref<System::String> RecordsPage::FormatDate(int64_t stamp, double best)
{
    const bool japanese = MenuIsJapanese();
    // The binary form: ticks in the low 62 bits, the kind above them. A stamp whose ticks
    // lie outside the date-time range is no date (and no reason to stop the page).
    const uint64_t bits = static_cast<uint64_t>(stamp);
    const int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    if (!(best > 0) || ticks > DateTime::kMaxTicks)
        return tarnic_string_new(japanese ? kNoRecordJapanese : kNoRecord);
    DateTime d = DateTime::FromTicks(ticks, System::kDateTimeUtc);
    // A local stamp holds the universal time; a day's margin keeps the shift in range.
    if ((bits & kLocalStampBit) != 0 && ticks >= DateTime::kTicksPerDay &&
        ticks <= DateTime::kMaxTicks - DateTime::kTicksPerDay)
        d = d.ToLocalTime();
    Ref<Array<Ref<System::Object>>> parts = Array<Ref<System::Object>>::New(5);
    parts[0] = TarnicBox(d.get_Day());
    parts[1] = TarnicBox(d.get_Month());
    parts[2] = TarnicBox(d.get_Year());
    parts[3] = TarnicBox(d.get_Hour());
    parts[4] = TarnicBox(d.get_Minute());
    return System::String::Format(tarnic_string_new(japanese ? kDateFormatJapanese : kDateFormat), parts);
}

} // namespace Game::UI

using Game::UI::IMenuPage;
using Game::UI::RecordsPage;

TARNIC_DEFINE_CLASS(Game::UI::RecordsPage, "Game.UI", "RecordsPage", [](TarnicClassBuilder& b) {
    typedef RecordsPage C;
    TARNIC_IMPLEMENTS(b, C, IMenuPage);
    b.Field("tabs", &C::tabs);
    b.Field("rows", &C::rows);
    b.Field("pageCanvas", &C::pageCanvas, kTarnicFieldPrivate);
    b.Field("menu", &C::menu, kTarnicFieldPrivate);
    b.Field("tabParts", &C::tabParts, kTarnicFieldPrivate);
    b.Field("leaving", &C::leaving, kTarnicFieldPrivate);
    b.Field("mode", &C::mode, kTarnicFieldPrivate);
    b.Field("rowParts", &C::rowParts, kTarnicFieldPrivate);
    TarnicAddConstructor<C>(b);
    TARNIC_VIRTUAL_METHOD(b, C, OnButton);
    TARNIC_METHOD(b, C, FormatDate);
})
