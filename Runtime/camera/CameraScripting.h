// The engine side of the scripts' camera list (VorlaEngine.Camera::get_allCamerasCount and
// VorlaEngine.Camera::GetAllCameras); the internal calls themselves are registered with the
// other camera bindings.
#pragma once

#include <cstdint>

#include "Runtime/scripting/managed/ManagedTypes.h"

// The number of cameras in the render manager's on-screen and off-screen lists.
int32_t GetAllCamerasCount();
// Fills the array with the wrappers of the on-screen cameras in list order, then of the
// off-screen ones, and null in the slots left; returns the count. An array shorter than
// the count throws the managed argument exception and is left as it was.
int32_t FillAllCamerasArray(ScriptingArrayPtr array);
