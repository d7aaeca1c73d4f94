// The game's state as a replay check sees it: a hash of what decides the game and a short
// text of what it counts (actors by kind, score), given by the game when the player asks
// for it (main thread, between frames). A game without play in progress sets no probe.
#pragma once

#include <cstddef>
#include <cstdint>

namespace VorlaEngine {

struct GameStateReport
{
    uint64_t hash = 0;
    // "score S combo C lives L energy E clock T actors K:N,K:N ..." (NUL-terminated).
    char summary[384] = {};
};

// Fills the report; false when there is nothing to report.
using GameStateProbe = bool (*)(GameStateReport& report);

void SetGameStateProbe(GameStateProbe probe);
// The probe the game set, or null.
GameStateProbe GetGameStateProbe();

// FNV-1a over bytes, for the probe's hash.
uint64_t FoldStateBytes(uint64_t hash, const void* data, size_t size);
constexpr uint64_t kStateHashSeed = 14695981039346656037ull;

} // namespace VorlaEngine
