// A loaded level with an overlay canvas, a raycaster on it and an event system with the
// standalone input module, stepped through the player loop at 1/60 s with the shell's
// scripted touches. The shell's screen is 375 x 667 points (750 x 1334 canvas pixels).
#pragma once

#include <initializer_list>
#include <string>

#include "Classes/input/tests/InputFixture.h"
#include "Runtime/text-and-ui/canvas/CanvasRenderer.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/events/EventSystem.h"
#include "Scripting/UI/events/GraphicRaycaster.h"
#include "Scripting/UI/events/StandaloneInputModule.h"
#include "Scripting/UI/graphics/Graphic.h"

namespace WidgetTests {

// A plain graphic: the raycast target of a test widget.
class Backdrop final : public VorlaEngine::UI::Graphic
{
    TARNIC_CLASS_WITH_CTORS(Backdrop, VorlaEngine::UI::Graphic)
    Backdrop() = default;
};

} // namespace WidgetTests

class PlayerLoopFixture : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        ReleaseScreenManager();
        m_Shell.Start();
        LoadLevel({}, true);
        AddScript<VorlaEngine::UI::GraphicRaycaster>(CanvasObject());
        ::GameObject* events = MakeRect("Events");
        AddScript<VorlaEngine::EventSystems::EventSystem>(events);
        AddScript<VorlaEngine::EventSystems::StandaloneInputModule>(events);
    }
    void TearDown() override
    {
        m_Shell.Stop([this] { Step(); });
        UIFixture::TearDown();
    }
    ::GameObject* CanvasObject() { return static_cast<::GameObject*>(::Object::IDToPointer(m_Objects[0])); }
    void Step(double dt = 1.0 / 60.0)
    {
        ++m_Frame;
        ShellDeliverScriptedInput(m_Frame);
        ShellUpdateTouches();
        Frame(dt);
    }
    void Steps(int count)
    {
        for (int i = 0; i < count; ++i)
            Step();
    }
    // Touch 1 at x through the given point heights, one a frame from the next frame, then held
    // for holdFrames and lifted.
    void Drag(float x, std::initializer_list<float> ys, int holdFrames)
    {
        std::string text;
        long frame = m_Frame + 1;
        const char* phase = "began";
        float last = 0;
        for (float y : ys) {
            text += std::to_string(frame++) + " touch 1 " + phase + " " + std::to_string(x) + " " + std::to_string(y) +
                    "\n";
            phase = "moved";
            last = y;
        }
        frame += holdFrames;
        text += std::to_string(frame) + " touch 1 ended " + std::to_string(x) + " " + std::to_string(last) + "\n";
        ShellLoadInputText(text);
    }
    // A tap at a canvas pixel position (origin at the bottom left), pressed and lifted.
    void TapPixel(float px, float py) { Drag(px * 0.5f, {(1334.0f - py) * 0.5f}, 1); }

    ShellInputHarness m_Shell;
    long m_Frame = 0;
};
