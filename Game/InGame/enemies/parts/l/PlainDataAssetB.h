// Game.InGame.PlainDataAssetB: a content data asset with no fields of its own.
#pragma once

#include "Game/framework/data/DataAsset.h"

namespace Game::InGame {

class PlainDataAssetB final : public Game::DataAsset
{
    TARNIC_CLASS_WITH_CTORS(PlainDataAssetB, Game::DataAsset)
    PlainDataAssetB() = default;
};

} // namespace Game::InGame
