// A debug overlay's managed GUI calls with the built-in skin of the data builder's default
// resources, on the OpenGL ES device under Mesa: the button is drawn with the skin's
// background and white text, clicks count on the mouse-up only, labels in a row each draw
// their own text. Events go through the GUI event queue; the pixels are read back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/scripting/testing/MesaLoadedLevelTest.h"
#include "Runtime/text-and-ui/imgui/GUIManager.h"
#include "Runtime/text-and-ui/text/TextMeshGenerator.h"
#include "Scripting/VorlaEngine/IMGUI/GUI.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace DefaultSkinMesaScripts {

int gClicks = 0;
int gRepaintClicks = 0;
// Whether the overlay draws two labels instead of the button.
bool gLabels = false;

class Overlay : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Overlay, VorlaEngine::ScriptBehaviour)
    void OnGUI()
    {
        const bool repaint = GetGUIState().currentEvent->type == kInputEventRepaint;
        // The screen is cleared blue before anything is drawn on it.
        if (repaint)
            GetGfxDevice().Clear(7, ColorRGBA{0, 0, 1, 1}, 1.0f, 0);
        if (gLabels) {
            VorlaEngine::GUI::Label(VorlaEngine::Rect(2, 2, 60, 24), tarnic_string_new("WW"));
            VorlaEngine::GUI::Label(VorlaEngine::Rect(2, 34, 60, 24), tarnic_string_new("MM"));
            return;
        }
        // Sized for the 64 x 64 test display.
        if (VorlaEngine::GUI::Button(VorlaEngine::Rect(4, 8, 56, 40), tarnic_string_new("Go"))) {
            ++gClicks;
            gRepaintClicks += repaint ? 1 : 0;
        }
    }
};

} // namespace DefaultSkinMesaScripts

TARNIC_DEFINE_CLASS(DefaultSkinMesaScripts::Overlay, "DefaultSkinMesaScripts", "Overlay",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, DefaultSkinMesaScripts::Overlay, OnGUI); })

namespace {

using namespace DefaultSkinMesaScripts;

class DefaultSkinOnMesa : public MesaLoadedLevelTest
{
protected:
    void SetUp() override
    {
        MesaLoadedLevelTest::SetUp();
        gClicks = 0;
        gRepaintClicks = 0;
        gLabels = false;
        UseBuiltinShaders({"Hidden/Internal-GUITextureClip", "Hidden/Internal-GUITextureClipText"});
        GetGUIEventManager().Clear();
    }
    void TearDown() override
    {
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
    static void Queue(int32_t type, float x, float y)
    {
        InputEvent event(0);
        event.type = type;
        event.position[0] = x;
        event.position[1] = y;
        GetGUIEventManager().QueueEvent(event);
    }
    // The RGBA of the pixel at GUI (x, y) (y down).
    static const uint8_t* At(const std::vector<uint8_t>& pixels, int x, int y)
    {
        return &pixels[static_cast<size_t>(((63 - y) * 64 + x) * 4)];
    }
    static bool Blue(const uint8_t* p) { return p[0] < 20 && p[1] < 20 && p[2] > 235; }
    static bool White(const uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; }
    // The skin's button background: (0.3, 0.3, 0.35).
    static bool ButtonColour(const uint8_t* p)
    {
        return std::abs(p[0] - 77) < 12 && std::abs(p[1] - 77) < 12 && std::abs(p[2] - 89) < 12;
    }
};

TEST_F(DefaultSkinOnMesa, TheBuiltInSkinDrawsTheButtonCountsTheClickOnTheMouseUpAndDrawsLabels)
{
    LoadLevel({ManagedClassFromNamespaceAndName("DefaultSkinMesaScripts", "Overlay")}, true);
    ASSERT_NE(nullptr, GetDefaultGUISkin()) << "the default resources hold the skin";
    Frame();
    Frame();
    Queue(kInputEventMouseDown, 30, 30); // frame 3: the touch begins inside the rect
    Frame();
    EXPECT_EQ(0, gClicks);
    Queue(kInputEventMouseUp, 30, 30); // frame 4: it ends there
    Frame();
    EXPECT_EQ(1, gClicks);
    EXPECT_EQ(0, gRepaintClicks);
    Frame();
    EXPECT_EQ(1, gClicks);

    const std::vector<uint8_t> pixels = m_Mesa.ReadAll();
    struct Point
    {
        int x, y;
    };
    for (const Point p : {Point{2, 2}, Point{2, 60}, Point{62, 30}, Point{40, 55}})
        EXPECT_TRUE(Blue(At(pixels, p.x, p.y))) << "outside at " << p.x << ", " << p.y;
    // Inside the rect, away from the centred text and the edge.
    for (const Point p : {Point{7, 12}, Point{7, 44}, Point{56, 12}, Point{56, 44}})
        EXPECT_TRUE(ButtonColour(At(pixels, p.x, p.y))) << "inside at " << p.x << ", " << p.y;
    // White glyph pixels lie only in the content rect (12..52 by 12..44), and there are some.
    int inside = 0, outside = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (!White(At(pixels, x, y)))
                continue;
            ++(x >= 12 && x < 52 && y >= 12 && y < 44 ? inside : outside);
        }
    }
    EXPECT_GT(inside, 5);
    EXPECT_EQ(0, outside);

    // Two labels in a row each draw their own text (one device for both scenes: the static
    // vertex formats keep the declarations of the device they met first).
    gLabels = true;
    Frame();
    const std::vector<uint8_t> labels = m_Mesa.ReadAll();
    int top = 0, bottom = 0;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            if (White(At(labels, x, y)))
                ++(y < 30 ? top : bottom);
        }
    }
    EXPECT_GT(top, 5);
    EXPECT_GT(bottom, 5);
    EXPECT_TRUE(Blue(At(labels, 62, 62)));
}

} // namespace
