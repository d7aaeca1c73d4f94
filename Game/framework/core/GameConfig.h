// Game.GameConfig: the game's constants and tables (vectors, colours, the state-name and
// cue-sheet tables of the root manager, render sizes per quality level, the UI's text and
// dialog tables for two language groups, small integer rows). The static constructor
// builds every row once, before the first use; nothing writes them afterwards.
#pragma once

#include <cstdint>

#include "Game/framework/core/Vector2i.h"
#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/text/SystemDateTime.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"

namespace Game {

class GameConfig final : public System::Object
{
    TARNIC_CLASS(GameConfig, System::Object)

    // One message of the dialog window and the window's size for it.
    struct Dialog
    {
        TARNIC_STRUCT(Dialog)
        Ref<System::String> message;
        float width;
        float height;
    };

    static constexpr int32_t kTextCount = 73;
    static constexpr int32_t kDialogCount = 6;
    static constexpr int32_t kCueSheetCount = 8;
    static constexpr const char* kScreenFaderState = "States/ScreenFader";
    static constexpr const char* kPropertyFaderState = "States/PropertyFader";

    struct Statics
    {
        System::DateTime farFuture;
        VorlaEngine::Vector3 vectorZero;
        VorlaEngine::Vector3 vectorOne;
        VorlaEngine::Vector3 vectorUp;
        VorlaEngine::Vector3 vectorDown;
        VorlaEngine::Vector3 vectorForward;
        VorlaEngine::Vector3 vectorBack;
        VorlaEngine::Vector3 vectorRight;
        VorlaEngine::Vector3 vectorLeft;
        VorlaEngine::Vector2 vector2Zero;
        VorlaEngine::Vector2 vector2One;
        VorlaEngine::Color colorWhite;
        VorlaEngine::Color colorBlack;
        VorlaEngine::Color colorClearWhite;
        VorlaEngine::Color colorClear;
        VorlaEngine::Color colorGrey;
        VorlaEngine::Quaternion rotationIdentity;
        Ref<Array<int32_t>> gameplayValues;    // 4
        Ref<Array<Vector2i>> renderSizes;      // per quality level 0..3
        Ref<Array<int32_t>> qualitySettings;   // per quality level 0..3
        Ref<Array<int32_t>> environmentValues; // 4
        Ref<Array<int32_t>> controlValues;     // 5
        // 8 rows, each a string array (cue sheet, wave bank); read through GetCueSheet. The
        // runtime makes arrays of arrays as arrays of plain arrays.
        Ref<Array<Ref<TarnicArray>>> cueSheets;
        Ref<Array<int32_t>> stageValues;               // 5
        Ref<Array<int32_t>> stageMusic;                // cue of sheet 1 per stage (stage - 1)
        Ref<Array<int32_t>> shadowResolutions;         // main light's shadow size per quality level
        Ref<Array<float>> overlayValues;               // the in-game colour overlay's strength per quality level
        Ref<Array<Ref<System::String>>> stateNames;    // 2
        Ref<Array<Ref<System::String>>> resultTitle;   // 1
        Ref<Array<Ref<System::String>>> resultCaption; // 1
        Ref<Array<Ref<System::String>>> resultModes;   // 2
        Ref<Array<Ref<System::String>>> resultRanks;   // 2
        // The result share text by language: the format ({0} stage, {1} mode name, {2} score,
        // {3} closing text) and the play-mode names. The other languages name the modes
        // with resultModes.
        Ref<Array<Ref<System::String>>> shareFormatsJapanese; // 1
        Ref<Array<Ref<System::String>>> shareModesJapanese;   // 2
        Ref<Array<Ref<System::String>>> shareFormatsOther;    // 1
        Ref<Array<int32_t>> stageNumbers;                     // 1..5
        Ref<Array<int32_t>> stageScenes;                      // build index of stage n's scene at n - 1
        Ref<Array<VorlaEngine::Color>> accentColours;         // 3
        Ref<Array<Ref<System::String>>> textsJapanese;
        Ref<Array<Ref<System::String>>> textsOther;
        Ref<Array<Dialog>> dialogsJapanese;
        Ref<Array<Dialog>> dialogsOther;
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // The text table of the system language (Japanese for code 22, else the other group).
    static Ref<Array<Ref<System::String>>> GetTexts();
    static Ref<Array<Dialog>> GetDialogs();
    // Row slot of the cue-sheet table: (cue-sheet file name, wave-bank file name).
    static Ref<Array<Ref<System::String>>> GetCueSheet(int32_t slot);
};

} // namespace Game
