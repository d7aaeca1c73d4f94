// The save record in this test program's persistent folder, read back through the game's file
// store and its codec as the game reads it (null when the store does not deliver one).
#pragma once

#include "Game/framework/save/SaveData.h"

namespace GameTests {

Ref<Game::SaveData> LoadStoredSave();

} // namespace GameTests
