// Game.InGame.PathPointEventList: the stored event records of a camera path's points, kept
// on the path's object (a point's record at its index; fewer records leave the later points
// without one). On Awake it hands them to the path as its point tags, which the path passes
// to its point handler. Main thread only.
#pragma once

#include "Platform/tarnic/TarnicArray.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game::InGame {

class MovePath;
class PathPointEvent;

class PathPointEventList final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS_WITH_CTORS(PathPointEventList, VorlaEngine::ScriptBehaviour)

public:
    PathPointEventList() = default;
    void Awake();

    // Fields in declaration order.
    Ref<MovePath> path;
    Ref<Array<Ref<PathPointEvent>>> events;
};

} // namespace Game::InGame
