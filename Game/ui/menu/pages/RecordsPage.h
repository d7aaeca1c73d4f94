// Game.UI.RecordsPage: the menu page of the best result of each of the five stages, with the
// date and time it was set, for one of the two play modes. Two tabs (buttons whose clicks
// call OnButton 1 and 2) switch the mode shown, which the save data keeps unchanged; command
// box 0 (button 0) leaves. The page shows and hides at once: its Update has nothing to step
// and reports whether its canvas is on. Each tab holds, among its active children, a graphic
// (element 1, its colour marks the shown mode) and a behaviour (element 2, enabled only on
// the tab that is not shown, so it can be touched); each row holds the texts of the best
// value (element 1) and of its date (element 2).
#pragma once

#include <cstdint>

#include "Game/ui/common/IMenuPage.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace VorlaEngine {
class Behaviour;
class Canvas;
class GameObject;
namespace UI {
class Text;
}
} // namespace VorlaEngine

namespace Game::UI {

class RecordsPage : public VorlaEngine::ScriptBehaviour, public virtual IMenuPage
{
    TARNIC_CLASS_WITH_CTORS(RecordsPage, VorlaEngine::ScriptBehaviour)

    static constexpr int32_t kStageCount = 5;
    static constexpr int32_t kEffectSheet = 0;
    static constexpr int32_t kStepCue = 5;
    static constexpr int32_t kBackCue = 247;
    static constexpr const char* kBestFormat = "{0:0000000}";
    static constexpr const char* kDateFormatJapanese = "{2:0000}/{1:00}/{0:00} {3:00}:{4:00}";
    static constexpr const char* kDateFormat = "{0:00}/{1:00}/{2:0000} {3:00}:{4:00}";
    static constexpr const char* kNoRecordJapanese = "記録なし";
    static constexpr const char* kNoRecord = "NO RECORD";

    RecordsPage();

    void Init(Ref<IMenuOwner> owner) override;
    void Exit() override {}
    bool Update(float deltaTime) override;
    void Open(bool immediate) override;
    void Close(bool immediate) override;
    void OnButton(int32_t index) override;
    void OnSlider(int32_t, float) override {}
    bool IsBusy() override { return false; }
    // The stored stamp (a binary local date-time) as the page shows it, or the no-record
    // string when `best` is not above 0 or the stamp is outside the date-time range.
    static Ref<System::String> FormatDate(int64_t ticks, double best);
    int32_t GetMode() const { return mode; }

    // Serialized.
    Ref<Array<Ref<VorlaEngine::Behaviour>>> tabs;
    Ref<Array<Ref<VorlaEngine::GameObject>>> rows;
    // Found by Init.
    Ref<VorlaEngine::Canvas> pageCanvas;
    Ref<IMenuOwner> menu;
    Ref<Array<Ref<Array<Ref<VorlaEngine::Behaviour>>>>> tabParts;
    bool leaving;
    int32_t mode;
    Ref<Array<Ref<Array<Ref<VorlaEngine::UI::Text>>>>> rowParts;

private:
    void DrawTabs();
    void FillRows();
};

} // namespace Game::UI
