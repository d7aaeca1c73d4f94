// Game.GameManager: the root manager. Declared here with the one static the configuration
// reads; the boot fills in the rest of the manager and its facade.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicObject.h"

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
};

} // namespace Game
