// VorlaEngine.SendMouseEvents: turns the mouse (on this device the first touch) into messages
// to the GameObjects under it. Each frame the engine calls DoSendMouseEvents: every camera
// (in camera order) whose pixel rectangle holds the mouse tests its GUI layer, then casts
// its ray into the 3D and the 2D physics worlds; later cameras override earlier ones when
// they hit something or clear their background. Press, release, drag, enter, over and exit
// messages follow from what each of the three tests found now, last frame and at the press.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRuntime.h"

namespace VorlaEngine {

class Camera;
class GameObject;

// The message names, in this order: press, release over the pressed object, release, drag,
// enter, over, exit. Pointer scripts implement methods of these names.
enum MouseMessage
{
    kMousePress,
    kMouseReleaseOnSame,
    kMouseRelease,
    kMouseDrag,
    kMouseEnter,
    kMouseOver,
    kMouseExit,
    kMouseMessageCount,
};
extern const char* const kMouseMessageNames[kMouseMessageCount];

class SendMouseEvents final : public System::Object
{
    TARNIC_CLASS(SendMouseEvents, System::Object)

    // What one hit test found: the GameObject and the camera that saw it.
    struct HitInfo
    {
        TARNIC_STRUCT(HitInfo)
        Ref<GameObject> target;
        Ref<Camera> camera;

        // Both present (a destroyed object counts as absent).
        bool IsValid() const;
        // The message to the target's components; none needs to receive it.
        void SendMessage(const char* name) const;
        static bool Compare(const HitInfo& a, const HitInfo& b);
    };

    // Index 0 the GUI layer, 1 the 3D physics, 2 the 2D physics.
    struct Statics
    {
        bool s_MouseUsed;
        Ref<Array<HitInfo>> m_LastHit;
        Ref<Array<HitInfo>> m_MouseDownHit;
        Ref<Array<HitInfo>> m_CurrentHit;
        Ref<Array<Ref<Camera>>> m_Cameras;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    static void DoSendMouseEvents(int32_t skipRTCameras);
    // The immediate-mode GUI used the mouse this frame: nothing is hit.
    static void SetMouseMoved();
    static void SendEvents(int32_t i, HitInfo hit);
};

} // namespace VorlaEngine
