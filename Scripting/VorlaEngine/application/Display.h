// VorlaEngine.Display: the displays the shell reports (one, the default, until the engine
// rebuilds the list) and their sizes.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace VorlaEngine {

class Display final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(Display, System::Object)
    Display() : m_NativeDisplay(nullptr) {}
    explicit Display(void* nativeDisplay) : m_NativeDisplay(nativeDisplay) {}

    class DisplaysUpdatedHandler final : public System::DelegateOf<void()>
    {
        TARNIC_DELEGATE(DisplaysUpdatedHandler, void())
    };
    struct Statics
    {
        Ref<Array<Ref<Display>>> displays;
        Ref<Display> _mainDisplay;
        Ref<DisplaysUpdatedHandler> onDisplaysUpdated;
    };
    static void StaticConstructor();
    static Statics& GetStatics();

    int32_t get_renderingWidth();
    int32_t get_renderingHeight();
    int32_t get_systemWidth();
    int32_t get_systemHeight();
    static Vector3 RelativeMouseAt(Vector3 inputMouseCoordinates);
    // Called by the engine when the shell's screens change. An empty list changes nothing
    // (it would leave no main display).
    static void RecreateDisplayList(Ref<Array<void*>> nativeDisplay);
    static void FireDisplaysUpdated();

    void* m_NativeDisplay;
};

} // namespace VorlaEngine
