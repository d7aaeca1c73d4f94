// Game.InGame.ResultReporter: the reports of stage events and scores to an outside results
// service (named score boards and named events). Here a report checks its index (one outside
// its table is logged as an error and nothing else happens) and an event is tallied per index
// for this run, which the game's own checks read.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"

namespace Game::InGame {

class ResultReporter final : public System::Object
{
    TARNIC_CLASS(ResultReporter, System::Object)

    struct Statics
    {
        Ref<Array<Ref<System::String>>> scoreBoards; // 11
        Ref<Array<Ref<System::String>>> events;      // 8
        Ref<Array<int32_t>> stageClearEvent;         // event per stage 1..5
        // Row per play mode, entry per stage: the stage's score board (arrays of plain arrays).
        Ref<Array<Ref<Array<int32_t>>>> stageBoards;
        Ref<Array<int32_t>> eventCounts; // reports taken per event, since start-up
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    // Once during boot; nothing to do here.
    static void Initialize() {}
    static void ReportScore(int32_t board, int64_t score);
    static void ReportEvent(int32_t index);
};

} // namespace Game::InGame
