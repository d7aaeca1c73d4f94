// The menu pages' fixture: the overlay canvas with its raycaster and an event system, an owner
// that records what its pages ask of it (command boxes, going back, switching pages), and
// small builders for the widgets the pages find among their children.
#pragma once

#include <string>
#include <vector>

#include "Game/framework/ui/TypewriterText.h"
#include "Game/testing/WindowObjects.h"
#include "Game/ui/common/IMenuPage.h"
#include "Game/ui/common/IPageSwitcher.h"
#include "Game/ui/common/MenuItem.h"
#include "Game/ui/common/tests/MenuUiFixture.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/CueAudio/CueAudioSheet.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Image.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace MenuUiTests {

// Keeps its pages' requests as text ("back", "show 1 0 21 26", "now 0 0 21 26", "close -1",
// "hide -1", "switch 0 0"); a managed object runs no destructor: the fixture empties it.
class RecordingOwner : public System::Object,
                       public virtual Game::UI::IMenuOwner,
                       public virtual Game::UI::IPageSwitcher
{
    TARNIC_CLASS_WITH_CTORS(RecordingOwner, System::Object)
    RecordingOwner() = default;
    bool Back() override
    {
        m_Calls.push_back("back");
        return true;
    }
    void ShowCommand(int32_t position, int32_t panel, int32_t title, int32_t body) override
    {
        m_Calls.push_back(Four("show", position, panel, title, body));
    }
    void CloseCommand(int32_t panel) override { m_Calls.push_back("close " + std::to_string(panel)); }
    void ShowCommandImmediate(int32_t position, int32_t panel, int32_t title, int32_t body) override
    {
        m_Calls.push_back(Four("now", position, panel, title, body));
    }
    void HideCommand(int32_t panel) override { m_Calls.push_back("hide " + std::to_string(panel)); }
    void SwitchPage(int32_t index, bool immediate) override
    {
        m_Calls.push_back("switch " + std::to_string(index) + (immediate ? " 1" : " 0"));
    }
    static std::string Four(const char* what, int32_t a, int32_t b, int32_t c, int32_t d)
    {
        return std::string(what) + " " + std::to_string(a) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
               std::to_string(d);
    }

    std::vector<std::string> m_Calls;
};

class PagesTest : public MenuUiTest
{
protected:
    void SetUp() override
    {
        MenuUiTest::SetUp();
        m_Font = FixedFont();
        ::GameObject* canvas = static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0]));
        m_Canvas = Rect(canvas)->get_gameObject();
        m_Canvas->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
        Ref<VorlaEngine::GameObject> events =
            Keep(GameTests::MakeUiChild("Events", nullptr, VorlaEngine::Vector2(0, 0), VorlaEngine::Vector2(0, 0)));
        events->AddComponent<VorlaEngine::EventSystems::EventSystem>();
        events->AddComponent<VorlaEngine::EventSystems::TouchInputModule>();
        // The sound service with empty sheet slots: every cue is declined, none fails.
        m_Manager->m_Sound->m_Sheets = Array<Ref<CueAudio::CueAudioSheet>>::New(8);
        m_Owner = TarnicNew<RecordingOwner>();
    }
    void TearDown() override
    {
        std::vector<std::string>().swap(m_Owner->m_Calls);
        m_Owner = nullptr;
        m_Canvas = nullptr;
        m_Font = nullptr;
        MenuUiTest::TearDown();
    }

    Ref<VorlaEngine::GameObject> Child(const char* name, Ref<VorlaEngine::GameObject> parent,
                                       VorlaEngine::Vector2 position, VorlaEngine::Vector2 size)
    {
        Ref<VorlaEngine::GameObject> object = GameTests::MakeUiChild(name, parent ? parent : m_Canvas, position, size);
        if (!parent)
            Keep(object);
        return object;
    }
    // A page's root: a full-screen object with its own canvas and raycaster.
    Ref<VorlaEngine::GameObject> PageRoot(const char* name)
    {
        Ref<VorlaEngine::GameObject> root =
            Child(name, nullptr, VorlaEngine::Vector2(0, 0), VorlaEngine::Vector2(640, 1136));
        root->AddComponent<VorlaEngine::Canvas>();
        root->AddComponent<VorlaEngine::UI::GraphicRaycaster>();
        return root;
    }
    Ref<VorlaEngine::UI::Image> AddImage(Ref<VorlaEngine::GameObject> object, bool target = false)
    {
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        Ref<VorlaEngine::UI::Image> image = object->AddComponent<VorlaEngine::UI::Image>();
        image->set_raycastTarget(target);
        return image;
    }
    Ref<VorlaEngine::UI::Text> AddText(Ref<VorlaEngine::GameObject> object)
    {
        object->AddComponent<VorlaEngine::CanvasRenderer>();
        Ref<VorlaEngine::UI::Text> text = object->AddComponent<VorlaEngine::UI::Text>();
        text->set_font(m_Font);
        text->set_fontSize(10);
        text->set_raycastTarget(false);
        return text;
    }
    Ref<Game::TypewriterText> Line(Ref<VorlaEngine::GameObject> parent, VorlaEngine::Vector2 position)
    {
        Ref<VorlaEngine::GameObject> object = Child("Line", parent, position, VorlaEngine::Vector2(400, 20));
        AddText(object);
        return object->AddComponent<Game::TypewriterText>();
    }
    // A menu item with its bar (a touch target when `target`), title and second line.
    Ref<Game::UI::MenuItem> Item(Ref<VorlaEngine::GameObject> parent, VorlaEngine::Vector2 position,
                                 bool target = false)
    {
        Ref<VorlaEngine::GameObject> root = Child("Item", parent, position, VorlaEngine::Vector2(300, 60));
        Ref<Game::UI::MenuItem> item = root->AddComponent<Game::UI::MenuItem>();
        item->image = AddImage(Child("Bar", root, VorlaEngine::Vector2(0, 0), VorlaEngine::Vector2(300, 60)), target);
        item->label = Line(root, VorlaEngine::Vector2(0, 10));
        item->subLabel = Line(root, VorlaEngine::Vector2(0, -10));
        return item;
    }
    void Steps(int frames)
    {
        for (int i = 0; i < frames; ++i)
            Step();
    }
    // A tap at a point of the canvas: down one frame, up the next, one more frame.
    void Tap(float x, float y)
    {
        Touch(0, x, y);
        Touch(3, x, y);
        Step();
    }
    bool Called(const std::string& call) const
    {
        for (const std::string& c : m_Owner->m_Calls)
            if (c == call)
                return true;
        return false;
    }

    Ref<VorlaEngine::Font> m_Font;
    Ref<VorlaEngine::GameObject> m_Canvas;
    Ref<RecordingOwner> m_Owner;
};

// The line's text without the typewriter's closing code-0 character.
inline std::string Shown(const Ref<Game::TypewriterText>& line)
{
    std::string text = tarnic_string_to_utf8(line->m_Text->get_text().Get());
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

} // namespace MenuUiTests
