#include "Game/InGame/system/DirectionTable.h"

#include <initializer_list>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Color;
using VorlaEngine::Quaternion;
using VorlaEngine::Vector3;

namespace {

Ref<Array<int32_t>> DirectionInts(std::initializer_list<int32_t> values)
{
    Ref<Array<int32_t>> array = Array<int32_t>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t value : values)
        array[i++] = value;
    return array;
}

// Consecutive entries first, first + 1, ..., first + count - 1.
Ref<Array<int32_t>> DirectionRange(int32_t first, int32_t count)
{
    Ref<Array<int32_t>> array = Array<int32_t>::New(count);
    for (int32_t i = 0; i < count; ++i)
        array[i] = first + i;
    return array;
}

Color ByteColor(int r, int g, int b, int a)
{
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

Ref<Array<Color>> ByteColors(std::initializer_list<std::initializer_list<int>> values)
{
    Ref<Array<Color>> array = Array<Color>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (std::initializer_list<int> value : values) {
        const int* c = value.begin();
        array[i++] = ByteColor(c[0], c[1], c[2], c[3]);
    }
    return array;
}

// count unit directions and their rotations about z, turning by step degrees from (0, -1, 0).
void DirectionFan(int32_t count, float step, Ref<Array<float>>& angles, Ref<Array<Vector3>>& directions,
                  Ref<Array<Quaternion>>& rotations)
{
    angles = Array<float>::New(count);
    directions = Array<Vector3>::New(count);
    rotations = Array<Quaternion>::New(count);
    for (int32_t k = 0; k < count; ++k) {
        angles[k] = step * static_cast<float>(k);
        rotations[k] = Quaternion::Euler(0, 0, step * static_cast<float>(k));
        directions[k] = rotations[k] * Vector3(0, -1, 0);
    }
}

} // namespace

DirectionTable::Statics& DirectionTable::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void DirectionTable::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.fieldBounds = VorlaEngine::Vector2(657, 1168);
    s.forward = Vector3(0, 0, 1);
    s.turnAxis = Vector3(0, 1, 0);
    s.rotationAxis = Vector3(0, 0, -1);
    s.forwardAlt = Vector3(0, 0, 1);
    s.back = Vector3(0, 0, -1);
    s.playerEntryOffset = Vector3(0, 0, -15);
    s.offsetBelow = Vector3(0, -150, 0);
    s.offsetNear = Vector3(2, 0, -8);
    s.fieldPoint = Vector3(-230.0f * 0.1f, 0, 518.0f * 0.1f);
    s.pauseButtonPosition = Vector3(230, 503, 0);
    s.uvRect = VorlaEngine::Vector4(0.0625f, 0.9375f, 0.1232394f, 0.875f);
    s.grey = Color(0.5f, 0.5f, 0.5f, 1);
    s.gold = ByteColor(210, 190, 100, 255);
    s.darkRed = ByteColor(127, 0, 0, 255);
    s.brown = ByteColor(110, 40, 0, 255);
    s.pink = Color(1, 0.5f, 0.5f, 1);
    s.white = Color(1, 1, 1, 1);
    s.halfBlack = Color(0, 0, 0, 0.5f);
    s.magenta = Color(1, 0, 1, 1);
    s.halfCobalt = Color(0, 0, 1, 0.5f);
    s.black = Color(0, 0, 0, 1);
    s.markerColors = ByteColors({{222, 16, 123, 178}, {32, 24, 255, 178}, {24, 255, 32, 178}, {255, 237, 0, 178}});
    DirectionFan(16, 22.5f, s.angles16, s.directions16, s.rotations16);
    DirectionFan(6, 60.0f, s.angles6, s.directions6, s.rotations6);
    s.pairA = DirectionInts({101, 100});
    s.preloadedEnemyEntries = DirectionRange(0, kPreloadedEnemyCount);
    s.stage1EnemyEntries = DirectionInts({46, 47, 48});
    s.stage2EnemyEntries = DirectionRange(49, 5);
    s.stage3EnemyEntries = DirectionRange(54, 4);
    s.stage4EnemyEntries = DirectionRange(58, 4);
    s.stage5EnemyEntries = DirectionInts({62, 63, 64});
    s.stageEnemyEntries = Array<Ref<Array<int32_t>>>::New(kStageCount);
    s.stageEnemyEntries[0] = s.stage1EnemyEntries;
    s.stageEnemyEntries[1] = s.stage2EnemyEntries;
    s.stageEnemyEntries[2] = s.stage3EnemyEntries;
    s.stageEnemyEntries[3] = s.stage4EnemyEntries;
    s.stageEnemyEntries[4] = s.stage5EnemyEntries;
    // The first entry of each stage's list is its end boss.
    s.stageTable5 = DirectionInts({46, 49, 54, 58, 62});
    // Filled by the enemies' own tables as they are added.
    s.tenValues = Array<int32_t>::New(10);
    s.tenValues[2] = 47; // boss F, stage 1's mid-stage boss
    s.tenValues[3] = 50; // boss G, stage 2's mid-stage boss
    s.tenValues[4] = 56; // boss H, stage 3's mid-stage boss
    s.tenValues[5] = 63; // stage 5's mid-stage boss J
    s.positions5 = Array<Vector3>::New(5);
    for (int32_t i = 0; i < 5; ++i)
        s.positions5[i] = Vector3(-12, 0, -17);
    // Sheet-0 defeat cues of a heavy (4A) and a light (4B) defeat per size class; a class-3
    // wreck's blasts alternate entries 0 and 1. A cue the sheet lacks is logged as an error.
    s.tables4A = DirectionInts({92, 111, 92, 111});
    s.tables4B = DirectionInts({95, 92, 95, 92});
    // Effect-pool rows of a defeat per size class: world enemies the smoke rows (6 flash
    // smoke, 4 explosion smoke), field enemies the spark and debris particles (3, 2); a
    // wreck's blasts alternate entries 1 and 0. Then the debris particles of the first
    // emission, more for bigger enemies.
    s.tables4C = DirectionInts({4, 6, 6, 6});
    s.tables4D = DirectionInts({3, 2, 3, 3});
    s.tables4E = DirectionInts({3, 5, 8, 12});
    s.pairB = DirectionInts({100, 100});
    s.pairC = DirectionInts({100, 100});
    s.pairD = DirectionInts({50, 50});
    s.pairE = DirectionInts({1800, 1800});
    s.levelColors = ByteColors({{229, 76, 0, 127},
                                {160, 229, 0, 127},
                                {0, 229, 139, 127},
                                {32, 128, 255, 127},
                                {201, 0, 229, 127},
                                {229, 0, 18, 127}});
    s.ringColors = ByteColors({{0, 101, 208, 255}, {0, 101, 208, 255}});
    s.ringEmptyColors = ByteColors({{80, 0, 0, 255}, {0, 24, 34, 255}});
    s.names5 = Array<Ref<System::String>>::New(kStageCount);
    const char* names[kStageCount] = {"STAGE 1", "STAGE 2", "STAGE 3", "STAGE 4", "STAGE 5"};
    for (int32_t i = 0; i < kStageCount; ++i)
        s.names5[i] = tarnic_string_new(names[i]);

    s.playerStart = Vector3(0, 0, -2.5f);
    s.virtualPoint = Vector3(0, -150, 0);
    s.stageLights = Array<Vector3>::New(kStageCount);
    for (int32_t i = 0; i < kStageCount; ++i)
        s.stageLights[i] = Vector3(-10.0f + 5.0f * i, 20, -10);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::DirectionTable, "Game.InGame", "DirectionTable", [](TarnicClassBuilder& b) {
    typedef Game::InGame::DirectionTable::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, markerColors);
    TARNIC_STATIC_FIELD(b, S, angles16);
    TARNIC_STATIC_FIELD(b, S, angles6);
    TARNIC_STATIC_FIELD(b, S, directions16);
    TARNIC_STATIC_FIELD(b, S, directions6);
    TARNIC_STATIC_FIELD(b, S, rotations16);
    TARNIC_STATIC_FIELD(b, S, rotations6);
    TARNIC_STATIC_FIELD(b, S, pairA);
    TARNIC_STATIC_FIELD(b, S, preloadedEnemyEntries);
    TARNIC_STATIC_FIELD(b, S, stage1EnemyEntries);
    TARNIC_STATIC_FIELD(b, S, stage2EnemyEntries);
    TARNIC_STATIC_FIELD(b, S, stage3EnemyEntries);
    TARNIC_STATIC_FIELD(b, S, stage4EnemyEntries);
    TARNIC_STATIC_FIELD(b, S, stage5EnemyEntries);
    TARNIC_STATIC_FIELD(b, S, stageEnemyEntries);
    TARNIC_STATIC_FIELD(b, S, stageTable5);
    TARNIC_STATIC_FIELD(b, S, tenValues);
    TARNIC_STATIC_FIELD(b, S, positions5);
    TARNIC_STATIC_FIELD(b, S, tables4A);
    TARNIC_STATIC_FIELD(b, S, tables4B);
    TARNIC_STATIC_FIELD(b, S, tables4C);
    TARNIC_STATIC_FIELD(b, S, tables4D);
    TARNIC_STATIC_FIELD(b, S, tables4E);
    TARNIC_STATIC_FIELD(b, S, pairB);
    TARNIC_STATIC_FIELD(b, S, pairC);
    TARNIC_STATIC_FIELD(b, S, pairD);
    TARNIC_STATIC_FIELD(b, S, pairE);
    TARNIC_STATIC_FIELD(b, S, levelColors);
    TARNIC_STATIC_FIELD(b, S, ringColors);
    TARNIC_STATIC_FIELD(b, S, ringEmptyColors);
    TARNIC_STATIC_FIELD(b, S, names5);
    TARNIC_STATIC_FIELD(b, S, stageLights);
    b.StaticConstructor(&Game::InGame::DirectionTable::StaticConstructor);
})
