// Stand-ins for the settings managers whose classes have no code in this program: global
// managers registered under the real class id and name, with no serialized fields.
#pragma once

#include "Runtime/objects/managers/GameManager.h"
#include "Runtime/objects/testing/StandInClass.h"

template <int32_t kID> using StandInManager = StandIn<kID, GlobalGameManager::kClassID, GlobalGameManager>;

#define VORLA_STAND_IN_MANAGER(id, name) template <> const char* StandInManager<id>::s_Name = name;
