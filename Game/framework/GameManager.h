// Game.GameManager: the root manager. Declared here with the one static the configuration
// reads; the boot fills in the rest of the manager and its facade.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"
#include "Platform/tarnic/TarnicString.h"

namespace System::Collections {
class IEnumerator;
}

namespace Game {

class GameManager final : public System::Object
{
    TARNIC_CLASS(GameManager, System::Object)

    // The system language code: 10 until the boot reads the device's language.
    static constexpr int32_t kLanguageUnread = 10;
    static constexpr int32_t kLanguageJapanese = 22;

    struct Statics
    {
        int32_t SystemLanguage;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // Seconds of real time the screenshot share waits for its capture.
    static constexpr float kShareCaptureTimeout = 5.0f;
    // A coroutine for the engine's runner: deletes the old screenshot, captures the screen
    // and shares the picture with the text (Game/framework/device/ShareScreenshot.cpp).
    static Ref<System::Collections::IEnumerator> ShareScreenshot(Ref<System::String> text);
};

} // namespace Game
