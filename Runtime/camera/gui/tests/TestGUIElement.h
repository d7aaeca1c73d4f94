// A GUI element for the tests: a behaviour with a fixed screen rectangle that records its
// draws by name.
#pragma once

#include <string>
#include <vector>

#include "Runtime/camera/gui/GUILayer.h"

class TestGUIElement : public Behaviour, public GUIElement
{
    VORLA_OBJECT_CLASS(TestGUIElement, Behaviour, 12)

public:
    TestGUIElement(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

    void DrawGUIElement(const Rectf&) override { s_Draws.push_back(GetName()); }
    Rectf GetGUIElementScreenRect(const Rectf&) override { return rect; }

    Rectf rect;
    static std::vector<std::string> s_Draws;

protected:
    void JoinUpdateManager() override {}
    void LeaveUpdateManager() override {}
};
