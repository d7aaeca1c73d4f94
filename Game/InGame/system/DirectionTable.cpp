#include "Game/InGame/system/DirectionTable.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

using VorlaEngine::Vector3;

DirectionTable::Statics& DirectionTable::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void DirectionTable::StaticConstructor()
{
    Statics& s = *static_cast<Statics*>(StaticClass()->m_StaticFields);
    s.playerStart = Vector3(0, 0, -2.5f);
    s.upAxis = Vector3(0, 1, 0);
    s.backAxis = Vector3(0, 0, -1);
    s.virtualPoint = Vector3(0, -150, 0);
    s.stageLights = Array<Vector3>::New(5);
    for (int32_t i = 0; i < 5; ++i)
        s.stageLights[i] = Vector3(-10.0f + 5.0f * i, 20, -10);
}

} // namespace Game::InGame

TARNIC_DEFINE_CLASS(Game::InGame::DirectionTable, "Game.InGame", "DirectionTable", [](TarnicClassBuilder& b) {
    typedef Game::InGame::DirectionTable::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, stageLights);
    b.StaticConstructor(&Game::InGame::DirectionTable::StaticConstructor);
})
