// The play's state for replay checks (vorla-player -state-hashes): every active pooled
// actor's kind, id, position and state, the score, combo, lives, the craft's energy and the
// stage clock, folded into one hash, with a summary that names the counts. Registered with
// the engine while the in-game hub is set up. Main thread.
#pragma once

namespace VorlaEngine {
struct GameStateReport;
}

namespace Game::InGame {

// Fills the report from the hub's slots; false when the hub is not set up.
bool ReportGameState(VorlaEngine::GameStateReport& report);

} // namespace Game::InGame
