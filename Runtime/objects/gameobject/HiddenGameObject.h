// A GameObject with a Transform that the engine keeps for itself: never saved, never
// shown, not found by searches (hide flags 61).
#pragma once

class GameObject;

constexpr int kHiddenGameObjectHideFlags = 61;

GameObject* CreateHiddenGameObjectWithTransform(const char* name);
