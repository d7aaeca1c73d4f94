// The confirmation window as its prefab holds it, built from live objects for game tests: a
// root with a RectTransform and the window, its frame, the message text, the cancel and the
// decide buttons (450 wide frames' buttons: 160 x 60 at (-100, -50) and (100, -50)) and
// four corners with recording panel decorations.
#pragma once

#include "Game/testing/TestPanelDecoration.h"
#include "Game/ui/common/UIWindow.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"

namespace GameTests {

struct WindowObjects
{
    Ref<VorlaEngine::GameObject> root;
    Ref<Game::UI::UIWindow> window;
    Ref<TestPanelDecoration> corners[4];
};

inline Ref<VorlaEngine::GameObject> MakeUiChild(const char* name, Ref<VorlaEngine::GameObject> parent,
                                                VorlaEngine::Vector2 position, VorlaEngine::Vector2 size)
{
    Ref<VorlaEngine::GameObject> object = TarnicNew<VorlaEngine::GameObject>(tarnic_string_new(name));
    Ref<VorlaEngine::RectTransform> rect = object->AddComponent<VorlaEngine::RectTransform>();
    if (parent)
        rect->SetParent(parent->get_transform(), false);
    rect->set_anchoredPosition(position);
    rect->set_sizeDelta(size);
    return object;
}

// The window's objects; the root is active and the window not yet prepared.
inline WindowObjects MakeWindowObjects(int corners = 4)
{
    using VorlaEngine::Vector2;
    WindowObjects made;
    made.root = MakeUiChild("Window", nullptr, Vector2(0, 0), Vector2(640, 1136));
    made.window = made.root->AddComponent<Game::UI::UIWindow>();
    Ref<VorlaEngine::GameObject> frame = MakeUiChild("Frame", made.root, Vector2(0, 0), Vector2(0, 0));
    made.window->windowFrame = frame->GetComponent<VorlaEngine::RectTransform>();
    Ref<VorlaEngine::GameObject> text = MakeUiChild("Message", frame, Vector2(0, 30), Vector2(420, 100));
    text->AddComponent<VorlaEngine::CanvasRenderer>();
    made.window->message = text->AddComponent<VorlaEngine::UI::Text>();
    made.window->cancelButton = MakeUiChild("Cancel", frame, Vector2(-100, -50), Vector2(160, 60));
    made.window->decideButton = MakeUiChild("Decide", frame, Vector2(100, -50), Vector2(160, 60));
    for (int i = 0; i < corners; ++i) {
        Ref<VorlaEngine::GameObject> corner = MakeUiChild("Corner", frame, Vector2(0, 0), Vector2(40, 40));
        made.corners[i] = corner->AddComponent<TestPanelDecoration>();
    }
    return made;
}

} // namespace GameTests
