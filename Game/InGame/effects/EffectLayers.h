// The two drawing spaces of play: the field layer (the 3D playfield, in field units) and the
// screen layer (the 2D overlay, in virtual-screen pixels). Each is a GameObject layer and a
// sorting layer of the project's settings, which the data builder writes by these names.
#pragma once

#include <cstdint>

namespace Game::InGame {

struct EffectLayers
{
    static constexpr int32_t kFieldLayer = 11;
    static constexpr int32_t kScreenLayer = 9;
    static constexpr int32_t kFieldSortingLayer = 998917041;
    static constexpr int32_t kScreenSortingLayer = 1519240801;
    static constexpr const char* kFieldSortingLayerName = "Field";
    static constexpr const char* kScreenSortingLayerName = "Screen";
};

} // namespace Game::InGame
