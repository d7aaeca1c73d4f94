// The generic definitions of the actor framework's templates (their instances' records are
// made on first use), and the pool's report of a definition row it cannot use.
#include "Game/framework/actors/PoolHolder.h"

#include "Platform/tarnic/reflection/TarnicGenericClass.h"

namespace Game {

void ReportUnusablePoolRow(int32_t kind, int32_t row, int32_t count)
{
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(3);
    args[0] = TarnicBox(kind);
    args[1] = TarnicBox(row);
    args[2] = TarnicBox(count);
    VorlaEngine::Debug::LogError(System::String::Format(
        tarnic_string_new("Object pool {0}: row {1} with count {2} cannot be used (rows 0-255, counts 0-65536)"),
        args));
}

void ReportMissingPoolRow(int32_t kind, int32_t row, int32_t rowCount)
{
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(3);
    args[0] = TarnicBox(kind);
    args[1] = TarnicBox(row);
    args[2] = TarnicBox(rowCount);
    VorlaEngine::Debug::LogError(System::String::Format(
        tarnic_string_new("Object pool {0}: no row {1} to spawn from (its definition has {2})"), args));
}

} // namespace Game

TARNIC_DEFINE_GENERIC_DEFINITION(Game::ItemMatchDefinition::StaticClass, "Game", "ItemMatch`1",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(Game::ItemKeyDefinition::StaticClass, "Game", "ItemKey`1",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(Game::ItemIntKeyDefinition::StaticClass, "Game", "ItemIntKey`1",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(Game::IndexedPredicateDefinition::StaticClass, "Game", "IndexedPredicate`1",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(Game::ItemActionDefinition::StaticClass, "Game", "ItemAction`1",
                                 &System::MulticastDelegate::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(Game::FixedListDefinition::StaticClass, "Game", "FixedList`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(Game::FixedListNodeDefinition::StaticClass, "Game", "FixedList`1/Node",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(Game::ObjectPoolDefinition::StaticClass, "Game", "ObjectPool`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(Game::ObjectPoolRowDefinition::StaticClass, "Game", "ObjectPool`1/Row",
                                 &tarnic_valuetype_class, kTarnicRegisterClass)
TARNIC_DEFINE_GENERIC_DEFINITION(Game::PoolHolderDefinition::StaticClass, "Game", "PoolHolder`1",
                                 &TarnicObject::StaticClass, kTarnicRegisterClass)
