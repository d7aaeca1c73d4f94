// A debug overlay's managed GUI calls with the built-in skin of the data builder's default
// resources, on the OpenGL ES device under Mesa: "level0" holds a camera clearing blue and
// the overlay script; the shell's scripted touch input becomes the GUI's mouse events. The
// button is drawn with the skin's background and white text, clicks count on the mouse-up
// only, labels in a row each draw their own text, and an automatically laid out button is
// drawn and clicked at its laid-out rect. The pixels are read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Classes/input/tests/InputFixture.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/text-and-ui/imgui/GUIManager.h"
#include "Runtime/text-and-ui/text/TextMeshGenerator.h"
#include "Scripting/VorlaEngine/IMGUI/GUI.h"
#include "Scripting/VorlaEngine/IMGUI/GUILayoutUtility.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace DefaultSkinMesaScripts {

int gClicks = 0;
int gRepaintClicks = 0;
// What the overlay draws.
enum class Mode
{
    Button,
    Labels,
    LaidOutButton,
};
Mode gMode = Mode::Button;

class Overlay : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Overlay, VorlaEngine::ScriptBehaviour)
    void OnGUI()
    {
        bool clicked = false;
        switch (gMode) {
        case Mode::Labels:
            VorlaEngine::GUI::Label(VorlaEngine::Rect(10, 10, 120, 30), tarnic_string_new("WW"));
            VorlaEngine::GUI::Label(VorlaEngine::Rect(10, 60, 120, 30), tarnic_string_new("MM"));
            return;
        case Mode::Button:
            clicked = VorlaEngine::GUI::Button(VorlaEngine::Rect(10, 10, 120, 40), tarnic_string_new("Go"));
            break;
        case Mode::LaidOutButton:
            clicked = VorlaEngine::GUILayout::Button(tarnic_string_new("Go"), nullptr);
            break;
        }
        if (clicked) {
            ++gClicks;
            gRepaintClicks += GetGUIState().currentEvent->type == kInputEventRepaint ? 1 : 0;
        }
    }
};

} // namespace DefaultSkinMesaScripts

TARNIC_DEFINE_CLASS(DefaultSkinMesaScripts::Overlay, "DefaultSkinMesaScripts", "Overlay",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, DefaultSkinMesaScripts::Overlay, OnGUI); })

namespace {

using namespace DefaultSkinMesaScripts;

const int kSize = 160;

class DefaultSkinOnMesa : public MesaLoadedLevelTest
{
protected:
    void SetUp() override
    {
        m_DisplaySize = kSize;
        MesaLoadedLevelTest::SetUp();
        gClicks = 0;
        gRepaintClicks = 0;
        gMode = Mode::Button;
        UseBuiltinShaders({"Hidden/Internal-GUITextureClip", "Hidden/Internal-GUITextureClipText"});
        m_Shell.Start();
        // The phone's screen is the test display: a point of the main view (375 x 667) is
        // kSize / 375 by kSize / 667 pixels.
        ShellSetScreenSize(kSize, kSize);
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
        m_Shell.Stop([this] { ShellFrame(); });
        GetGUIEventManager().Clear();
        TextMeshGenerator::ClearAll();
        // What the GUI loaded from the built-in resources (skin, its script, font, textures).
        dynamic_array<int32_t> ids(kMemLabelTempAlloc);
        GetPersistentManager().GetInstanceIDsLoadedFromPath(kBuiltinResourcesPath, ids);
        for (int32_t id : ids) {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        MesaLoadedLevelTest::TearDown();
    }
    // "level0": the overlay script and a camera clearing the screen blue.
    void LoadOverlayLevel()
    {
        GameObject* eye = CreateGameObjectWithTransform("Eye");
        Camera* camera = static_cast<Camera*>(AddComponent(*eye, Camera::kClassID));
        ASSERT_NE(nullptr, camera);
        camera->SetClearFlags(2);
        camera->SetBackgroundColor(ColorRGBA{0, 0, 1, 1});
        LoadedLevelOptions options;
        options.stored = {eye, eye->GetTransform(), camera};
        std::vector<::ScriptBehaviour*> loaded = LoadLevel({Overlay::StaticClass()}, true, options);
        DestroyObjectImmediate(eye);
        ASSERT_EQ(1u, loaded.size());
        m_OverlayID = loaded[0]->GetInstanceID();
        EXPECT_EQ("level0", m_Paths.front().substr(m_Paths.front().size() - 6));
    }
    // One shell frame: the frame's scripted input, the touch update (which queues the GUI's
    // mouse events), then the player loop.
    void ShellFrame()
    {
        ++m_Frame;
        ShellDeliverScriptedInput(m_Frame);
        ShellUpdateTouches();
        Frame();
    }
    // A touch at the GUI pixel (x, y) that begins on the third frame from now and ends on
    // the fourth.
    std::string Tap(float x, float y) const
    {
        const std::string at = std::to_string(x * 375.0f / kSize) + " " + std::to_string(y * 667.0f / kSize) + "\n";
        return std::to_string(m_Frame + 3) + " touch 1 began " + at + std::to_string(m_Frame + 4) + " touch 1 ended " +
               at;
    }
    // The RGBA of the pixel at GUI (x, y) (y down).
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return &pixels[static_cast<size_t>(((kSize - 1 - y) * kSize + x) * 4)];
    }
    std::vector<uint8_t> Read() { return m_Mesa.ReadAll(kSize, kSize); }
    static bool Blue(const uint8_t* p) { return p[0] < 20 && p[1] < 20 && p[2] > 235; }
    static bool White(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
    // The skin's button background: (0.3, 0.3, 0.35).
    static bool ButtonColour(const uint8_t* p)
    {
        return std::abs(p[0] - 77) < 12 && std::abs(p[1] - 77) < 12 && std::abs(p[2] - 89) < 12;
    }
    // Frames 1 to 5 with the tap; the clicks after each.
    std::vector<int> FramesWithTap(float x, float y)
    {
        ShellLoadInputText(Tap(x, y));
        std::vector<int> clicks;
        for (int frame = 1; frame <= 5; ++frame) {
            ShellFrame();
            clicks.push_back(gClicks);
        }
        return clicks;
    }

    ShellInputHarness m_Shell;
    long m_Frame = 0;
    int32_t m_OverlayID = 0;
};

struct Point
{
    int x, y;
};

TEST_F(DefaultSkinOnMesa, ButtonsCountTheClickOnTheMouseUpAndDrawWithTheSkinAtTheirRectsAsLabelsDo)
{
    LoadOverlayLevel();
    ASSERT_NE(nullptr, GetDefaultGUISkin()) << "the default resources hold the skin";
    // Pressed on frame 3 inside the rect, released there on frame 4.
    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1}), FramesWithTap(40, 30));
    EXPECT_EQ(0, gRepaintClicks);

    const std::vector<uint8_t> pixels = Read();
    for (const Point p : {Point{2, 2}, Point{150, 30}, Point{40, 80}, Point{150, 150}})
        EXPECT_TRUE(Blue(At(pixels, p.x, p.y))) << "outside at " << p.x << ", " << p.y;
    // Inside the rect, away from the centred text and the edge.
    for (const Point p : {Point{14, 14}, Point{14, 46}, Point{126, 14}, Point{126, 46}})
        EXPECT_TRUE(ButtonColour(At(pixels, p.x, p.y))) << "inside at " << p.x << ", " << p.y;
    // White glyph pixels lie only in the content rect (padding 8, 8, 4, 4), and there are some.
    int inside = 0, outside = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (!White(At(pixels, x, y)))
                continue;
            ++(x >= 18 && x < 122 && y >= 14 && y < 46 ? inside : outside);
        }
    }
    EXPECT_GT(inside, 5);
    EXPECT_EQ(0, outside);

    // Two labels in a row each draw their own text.
    gMode = Mode::Labels;
    ShellFrame();
    const std::vector<uint8_t> labels = Read();
    int top = 0, bottom = 0;
    for (int y = 0; y < kSize; ++y) {
        for (int x = 0; x < kSize; ++x) {
            if (White(At(labels, x, y)))
                ++(y < 50 ? top : bottom);
        }
    }
    EXPECT_GT(top, 5);
    EXPECT_GT(bottom, 5);
    EXPECT_TRUE(Blue(At(labels, 150, 150)));

    // The button laid out automatically (the built-in resources are loaded once per test: the
    // engine keeps the skin it found).
    gMode = Mode::LaidOutButton;
    gClicks = 0;
    // The frame's repaint lays it out.
    ShellFrame();
    // The button's rect from the owner's record, as the layout pass placed it.
    Ref<VorlaEngine::GUILayoutCache> record;
    ASSERT_TRUE(VorlaEngine::GUILayoutUtility::GetStatics().storedLayouts->TryGetValue(m_OverlayID, record))
        << "the overlay's passes made no layout record";
    ASSERT_EQ(1, record->topLevel->entries->get_Count());
    const VorlaEngine::Rect rect = record->topLevel->entries->get_Item(0)->rect;
    // Margins went up to the top level: the button stands at the screen's corner, content-sized.
    EXPECT_EQ(0.0f, rect.x);
    EXPECT_EQ(0.0f, rect.y);
    ASSERT_GT(rect.width, 20.0f);
    ASSERT_GT(rect.height, 10.0f);

    EXPECT_EQ((std::vector<int>{0, 0, 0, 1, 1}), FramesWithTap(rect.width / 2, rect.height / 2));
    EXPECT_EQ(0, gRepaintClicks);

    const std::vector<uint8_t> laidOut = Read();
    const int right = static_cast<int>(rect.width);
    const int lower = static_cast<int>(rect.height);
    for (const Point p : {Point{3, 3}, Point{right - 4, 3}, Point{3, lower - 4}, Point{right - 4, lower - 4}})
        EXPECT_TRUE(ButtonColour(At(laidOut, p.x, p.y))) << "inside at " << p.x << ", " << p.y;
    for (const Point p : {Point{right + 3, 3}, Point{3, lower + 3}, Point{150, 150}})
        EXPECT_TRUE(Blue(At(laidOut, p.x, p.y))) << "outside at " << p.x << ", " << p.y;
}

} // namespace
