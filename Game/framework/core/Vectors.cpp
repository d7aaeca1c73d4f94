#include "Game/framework/core/Vector2d.h"
#include "Game/framework/core/Vector2i.h"
#include "Platform/tarnic/TarnicRegistration.h"

TARNIC_DEFINE_STRUCT(Game::Vector2i, "Game", "Vector2i", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Game::Vector2i, x);
    TARNIC_STRUCT_FIELD(b, Game::Vector2i, y);
})
TARNIC_DEFINE_STRUCT(Game::Vector2d, "Game", "Vector2d", [](TarnicClassBuilder& b) {
    TARNIC_STRUCT_FIELD(b, Game::Vector2d, x);
    TARNIC_STRUCT_FIELD(b, Game::Vector2d, y);
})
