// Game.InGame.ScoreCounter: the results of the stage in play (hub slot 3, one per visit of
// the in-game scene): score and the best of this stage and mode, remaining lives, combo and
// its highest value. The first pass of a positive stored best plays the new-record voice
// once; the results path writes the best into the save.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"

namespace Game::InGame {

class ScoreCounter final : public System::Object
{
    TARNIC_CLASS_WITH_CTORS(ScoreCounter, System::Object)

    static constexpr float kMaxCombo = 999.0f;

    struct Statics
    {
        Ref<Array<int32_t>> newRecordVoices; // by play mode
    };
    static Statics& GetStatics();
    static void StaticConstructor();

    ScoreCounter() = default;

    // best from the save (current stage and mode), then Reset.
    void LoadBest();
    // Fresh counters; best is kept.
    void Reset();
    // Adds points with the combo bonus and returns the points gained (clamped to the int range).
    int32_t AddScore(int32_t points);
    void AddScoreFlat(int32_t points);
    // Stores the best when asked (the save keeps it only when larger), then saves.
    void SaveResult(bool storeBest);
    double get_Score() const { return score; }
    double get_Best() const { return best; }
    int32_t get_Lives() const { return static_cast<int32_t>(lives); }
    bool TryUseLife();
    void AddLife() { lives += 1.0f; }
    int32_t get_Combo() const { return static_cast<int32_t>(combo); }
    int32_t get_MaxCombo() const { return static_cast<int32_t>(maxCombo); }
    void SetCombo(int32_t value) { combo = static_cast<float>(value); }
    // Adds within 0 to 999 and raises the highest combo.
    void AddCombo(int32_t amount);

    double best;
    double score;
    float lives;
    float maxCombo;
    float combo;
    bool newRecordReached;

private:
    void FollowBest();
};

} // namespace Game::InGame
