#include "Game/InGame/stage/PathPointEventList.h"

#include "Game/InGame/stage/MovePath.h"
#include "Game/InGame/stage/PathPointEvent.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

void PathPointEventList::Awake()
{
    const int32_t count = path->get_PointCount();
    Ref<Array<Ref<System::Object>>> tags = Array<Ref<System::Object>>::New(count);
    const int32_t stored = events ? events->GetLength() : 0;
    for (int32_t i = 0; i < count && i < stored; ++i)
        tags[i] = events[i];
    path->pointTags = tags;
}

} // namespace Game::InGame

using Game::InGame::PathPointEventList;

TARNIC_DEFINE_CLASS(Game::InGame::PathPointEventList, "Game.InGame", "PathPointEventList", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, PathPointEventList, path);
    TARNIC_FIELD(b, PathPointEventList, events);
    TarnicAddConstructor<PathPointEventList>(b);
    TARNIC_METHOD(b, PathPointEventList, Awake);
})
