#include "Game/InGame/items/tests/ItemFixture.h"

#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

TARNIC_DEFINE_CLASS(ItemTests::WorldDriver, "GameTests", "ItemWorldDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ItemTests::WorldDriver, Update); })
