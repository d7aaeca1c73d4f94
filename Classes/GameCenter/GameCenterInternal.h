// What the game-centre sources share among themselves.
#pragma once

#include <string>
#include <vector>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

namespace gamekit {
struct Image;
}

void GameCenterSendFocus(bool focus);
// Main thread: the photo's texture, or a blank user image when none came.
ScriptingObjectPtr TextureFromPhotoResult(const gamekit::Image* photo, const char* error);
// A managed string of the UTF-8 text (null when it is not UTF-8).
ScriptingStringPtr GameCenterString(const std::string& text);
// The elements' UTF-8 forms, in order (empty for a null array).
std::vector<std::string> GameCenterStringArray(ScriptingArrayPtr array);
// Whether player ids and achievement lines are logged (the build's debug flag).
bool GameCenterLogsDetails();

void GameCenterResetAchievementsState();
void GameCenterResetPlayersState();
