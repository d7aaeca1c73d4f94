#include "Game/InGame/stage/MovePathPoint.h"

#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

using Game::InGame::MovePathPoint;

TARNIC_DEFINE_CLASS(MovePathPoint, "Game.InGame", "MovePathPoint", [](TarnicClassBuilder& b) {
    typedef MovePathPoint C;
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    TARNIC_FIELD(b, C, active);
    TARNIC_FIELD(b, C, speedChange);
    TARNIC_FIELD(b, C, speedEase);
    TARNIC_FIELD(b, C, speedTarget);
    TARNIC_FIELD(b, C, speedSpan);
    TARNIC_FIELD(b, C, progressChange);
    TARNIC_FIELD(b, C, progressEase);
    TARNIC_FIELD(b, C, progressDuration);
    TARNIC_FIELD(b, C, progressSpan);
    TARNIC_FIELD(b, C, pitchReset);
    TARNIC_FIELD(b, C, splashStop);
    TARNIC_FIELD(b, C, bossGauge);
    TarnicAddConstructor<MovePathPoint>(b);
})
