// Game.InGame.DirectionTable: the in-game constants, filled once by the class constructor
// and only read afterwards: field size, axes and fixed points, colours, the 16- and
// 6-direction tables (directions turn counter-clockwise from (0, -1, 0) seen from +z), and
// the enemy-pool entries each stage creates. The last three entries (player start, virtual
// point, stage lights) serve the readers of the first in-game classes.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/math/Color.h"
#include "Scripting/VorlaEngine/math/Quaternion.h"
#include "Scripting/VorlaEngine/math/Vector2.h"
#include "Scripting/VorlaEngine/math/Vector3.h"
#include "Scripting/VorlaEngine/math/Vector4.h"

namespace Game::InGame {

class DirectionTable final : public System::Object
{
    TARNIC_CLASS(DirectionTable, System::Object)

    static constexpr int32_t kStageCount = 5;
    static constexpr int32_t kPreloadedEnemyCount = 46;

    struct Statics
    {
        VorlaEngine::Vector2 fieldBounds;
        VorlaEngine::Vector3 forward;
        VorlaEngine::Vector3 turnAxis;     // the up axis type A enemies scatter their items about
        VorlaEngine::Vector3 rotationAxis; // the axis of fans and spinning effects
        VorlaEngine::Vector3 forwardAlt;
        VorlaEngine::Vector3 back; // the score pop-up's first heading
        VorlaEngine::Vector3 playerEntryOffset;
        VorlaEngine::Vector3 offsetBelow;
        VorlaEngine::Vector3 offsetNear;
        VorlaEngine::Vector3 fieldPoint; // where the score pop-up flies to
        VorlaEngine::Vector3 pauseButtonPosition;
        VorlaEngine::Vector4 uvRect;
        VorlaEngine::Color grey;
        VorlaEngine::Color gold;
        VorlaEngine::Color darkRed;
        VorlaEngine::Color brown; // wreck colour
        VorlaEngine::Color pink;
        VorlaEngine::Color white;
        VorlaEngine::Color halfBlack;
        VorlaEngine::Color magenta;
        VorlaEngine::Color halfCobalt;
        VorlaEngine::Color black;
        Ref<Array<VorlaEngine::Color>> markerColors; // 4
        Ref<Array<float>> angles16;
        Ref<Array<float>> angles6;
        Ref<Array<VorlaEngine::Vector3>> directions16;
        Ref<Array<VorlaEngine::Vector3>> directions6;
        Ref<Array<VorlaEngine::Quaternion>> rotations16;
        Ref<Array<VorlaEngine::Quaternion>> rotations6;
        Ref<Array<int32_t>> pairA;
        Ref<Array<int32_t>> preloadedEnemyEntries; // created at boot
        Ref<Array<int32_t>> stage1EnemyEntries;
        Ref<Array<int32_t>> stage2EnemyEntries;
        Ref<Array<int32_t>> stage3EnemyEntries;
        Ref<Array<int32_t>> stage4EnemyEntries;
        Ref<Array<int32_t>> stage5EnemyEntries;
        // Entry n - 1: the enemy-pool entries stage n creates (arrays of plain arrays).
        Ref<Array<Ref<Array<int32_t>>>> stageEnemyEntries;
        Ref<Array<int32_t>> stageTable5; // the end boss the boss warning brings in, per stage
        Ref<Array<int32_t>> tenValues;   // enemy-pool kinds of the path-point spawns
        Ref<Array<VorlaEngine::Vector3>> positions5;
        Ref<Array<int32_t>> tables4A; // per enemy size class: defeat cue A
        Ref<Array<int32_t>> tables4B; // defeat cue B
        Ref<Array<int32_t>> tables4C; // world defeat-effect kind
        Ref<Array<int32_t>> tables4D; // field defeat-effect kind
        Ref<Array<int32_t>> tables4E; // debris base count
        Ref<Array<int32_t>> pairB;
        Ref<Array<int32_t>> pairC;
        Ref<Array<int32_t>> pairD;
        Ref<Array<int32_t>> pairE;
        Ref<Array<VorlaEngine::Color>> levelColors;
        Ref<Array<VorlaEngine::Color>> ringColors;
        Ref<Array<VorlaEngine::Color>> ringEmptyColors;
        Ref<Array<Ref<System::String>>> names5;

        VorlaEngine::Vector3 playerStart;
        VorlaEngine::Vector3 virtualPoint;
        Ref<Array<VorlaEngine::Vector3>> stageLights; // index = stage number - 1
    };
    static Statics& GetStatics();
    static void StaticConstructor();
};

} // namespace Game::InGame
