#pragma once

#include <cstdint>

// Class IDs of built-in classes that the object code checks by number, because their classes live in
// libraries above this one (or are checked before the class is registered).
inline constexpr int32_t kComponentClassID = 2;
inline constexpr int32_t kTransformClassID = 4;
inline constexpr int32_t kScriptBehaviourClassID = 114;
inline constexpr int32_t kAssetBundleClassID = 142;
inline constexpr int32_t kRectTransformClassID = 224;
