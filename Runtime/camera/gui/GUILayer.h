// GUILayer (class 92): the camera component that draws the registered screen-space GUI
// elements over the camera's image, back to front, and finds the element under a screen
// position. The elements register themselves with one process-wide registry; no element
// class exists in this engine yet, so the registry is empty unless native code fills it.
#pragma once

#include <cstdint>

#include "Runtime/foundation/math/Rect.h"
#include "Runtime/foundation/math/Vector3.h"
#include "Runtime/objects/behaviour/Behaviour.h"

class Camera;

// What the layer needs of a GUI element (a Behaviour that also derives from this).
class GUIElement
{
public:
    virtual ~GUIElement() = default;
    // Draws the element for a camera's pixel rectangle.
    virtual void DrawGUIElement(const Rectf& cameraPixelRect) = 0;
    // The element's rectangle in pixels (x, y, width, height) for the camera's rectangle.
    virtual Rectf GetGUIElementScreenRect(const Rectf& cameraPixelRect) = 0;
};

class GUILayer : public Behaviour
{
    VORLA_OBJECT_CLASS(GUILayer, Behaviour, 92)

public:
    GUILayer(MemoryLabel label, CreationMode mode) : Behaviour(label, mode) {}

    // The registry is made here and destroyed by CleanupClass; also fills the camera's
    // GUI-layer step.
    static void InitializeClass();
    static void CleanupClass();

    // Draws the registered elements the camera sees, smallest local z first.
    void Render();
    // The element under the screen position, or null.
    Behaviour* HitTest(const Vector3f& screenPosition);

    // The registry: changes are applied at the next Render.
    static void AddElement(int32_t instanceID);
    static void RemoveElement(int32_t instanceID);
    static void ApplyPendingElements();
    static size_t GetElementCount();

protected:
    // The layer is in no update list.
    void JoinUpdateManager() override {}
    void LeaveUpdateManager() override {}

private:
    Camera* GetCamera() const;
};
