#include "Game/InGame/projectiles/BulletTable.h"

#include <string>

#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::InGame {

using System::Collections::Generic::List;

void LogMissingProjectileRow(const char* owner, int32_t row)
{
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(1);
    args[0] = TarnicBox(row);
    const std::string format = std::string(owner) + ": no projectile row {0} (rows 0-29 of a published table)";
    VorlaEngine::Debug::LogError(System::String::Format(tarnic_string_new(format.c_str()), args));
}

BulletDef::BulletDef()
{
    colorType = 2;
    boxSize = VorlaEngine::Vector2(1, 1);
    group = 7;
    muzzleFlash = true;
    contactDamage = 1;
}

BulletTable::BulletTable()
{
    definitionEntries = TarnicNew<List<Ref<DefinitionEntry>>>();
    vanishEntries = TarnicNew<List<Ref<VanishEntry>>>();
    definitions = Array<Ref<BulletDef>>::New(kRowCount);
    spriteLists = Array<Ref<SpriteList>>::New(kRowCount);
    vanishSpriteLists = Array<Ref<SpriteList>>::New(kVanishCount);
}

BulletTable::Statics& BulletTable::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

Ref<Array<Ref<BulletDef>>> BulletTable::GetDefinitions()
{
    Ref<BulletTable> table = GetStatics().instance;
    return table ? table->definitions : nullptr;
}

Ref<Array<Ref<BulletTable::SpriteList>>> BulletTable::GetSpriteLists()
{
    Ref<BulletTable> table = GetStatics().instance;
    return table ? table->spriteLists : nullptr;
}

Ref<Array<Ref<BulletTable::SpriteList>>> BulletTable::GetVanishSpriteLists()
{
    Ref<BulletTable> table = GetStatics().instance;
    return table ? table->vanishSpriteLists : nullptr;
}

namespace {

// A missing list reads as an empty one: a row without sprites is one frame without a sprite.
Ref<BulletTable::SpriteList> SpritesOrEmpty(Ref<BulletTable::SpriteList> sprites)
{
    return sprites ? sprites : Array<Ref<VorlaEngine::Sprite>>::New(0);
}

} // namespace

void BulletTable::Awake()
{
    Statics& statics = GetStatics();
    if (VorlaEngine::Object::op_Implicit(statics.instance)) {
        VorlaEngine::Object::DestroyImmediate(this);
        return;
    }
    const int32_t rows = definitionEntries ? definitionEntries->get_Count() : 0;
    const int32_t vanish = vanishEntries ? vanishEntries->get_Count() : 0;
    if (rows < kRowCount || vanish < kVanishCount) {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(2);
        args[0] = TarnicBox(rows);
        args[1] = TarnicBox(vanish);
        VorlaEngine::Debug::LogError(System::String::Format(
            tarnic_string_new("BulletTable: 30 rows and 5 vanish lists needed, found {0} and {1}"), args));
        return;
    }
    for (int32_t row = 0; row < kRowCount; ++row) {
        Ref<DefinitionEntry> entry = definitionEntries->get_Item(row);
        // A stored entry without its record reads as a new row.
        Ref<BulletDef> definition = entry ? entry->definition : nullptr;
        definitions[row] = definition ? definition : TarnicNew<BulletDef>();
        spriteLists[row] = SpritesOrEmpty(entry ? entry->sprites : nullptr);
    }
    for (int32_t i = 0; i < kVanishCount; ++i) {
        Ref<VanishEntry> entry = vanishEntries->get_Item(i);
        vanishSpriteLists[i] = SpritesOrEmpty(entry ? entry->sprites : nullptr);
    }
    definitionEntries->Clear();
    vanishEntries->Clear();
    definitionEntries = nullptr;
    vanishEntries = nullptr;
    statics.instance = this;
}

void BulletTable::OnDestroy()
{
    Statics& statics = GetStatics();
    if (statics.instance.Get() == this)
        statics.instance = nullptr;
}

} // namespace Game::InGame

using Game::InGame::BulletDef;
using Game::InGame::BulletTable;

TARNIC_DEFINE_CLASS(Game::InGame::BulletDef, "Game.InGame", "BulletDef", [](TarnicClassBuilder& b) {
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("spinSpeed", &BulletDef::spinSpeed);
    b.Field("followsOwner", &BulletDef::followsOwner);
    b.Field("colorType", &BulletDef::colorType);
    b.Field("shape", &BulletDef::shape);
    b.Field("radius", &BulletDef::radius);
    b.Field("boxSize", &BulletDef::boxSize);
    b.Field("group", &BulletDef::group);
    b.Field("muzzleFlash", &BulletDef::muzzleFlash);
    b.Field("contactDamage", &BulletDef::contactDamage);
    b.Field("muzzleOffset", &BulletDef::muzzleOffset);
    b.Field("frameTicks", &BulletDef::frameTicks);
    TarnicAddConstructor<BulletDef>(b);
})
TARNIC_DEFINE_CLASS(Game::InGame::BulletTable::DefinitionEntry, "Game.InGame", "DefinitionEntry",
                    [](TarnicClassBuilder& b) {
                        typedef BulletTable::DefinitionEntry E;
                        b.DeclaringClass(&BulletTable::StaticClass);
                        b.TypeAttributes(Game::kSerializableTypeAttribute);
                        b.Field("label", &E::label);
                        b.Field("definition", &E::definition);
                        b.Field("sprites", &E::sprites);
                        TarnicAddConstructor<E>(b);
                    })
TARNIC_DEFINE_CLASS(Game::InGame::BulletTable::VanishEntry, "Game.InGame", "VanishEntry", [](TarnicClassBuilder& b) {
    typedef BulletTable::VanishEntry E;
    b.DeclaringClass(&BulletTable::StaticClass);
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("label", &E::label);
    b.Field("sprites", &E::sprites);
    TarnicAddConstructor<E>(b);
})
TARNIC_DEFINE_CLASS(Game::InGame::BulletTable, "Game.InGame", "BulletTable", [](TarnicClassBuilder& b) {
    typedef BulletTable::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, instance);
    b.Field("definitionEntries", &BulletTable::definitionEntries);
    b.Field("vanishEntries", &BulletTable::vanishEntries);
    b.Field("definitions", &BulletTable::definitions, kTarnicFieldPrivate);
    b.Field("spriteLists", &BulletTable::spriteLists, kTarnicFieldPrivate);
    b.Field("vanishSpriteLists", &BulletTable::vanishSpriteLists, kTarnicFieldPrivate);
    TarnicAddConstructor<BulletTable>(b);
    TARNIC_METHOD(b, BulletTable, GetDefinitions);
    TARNIC_METHOD(b, BulletTable, GetSpriteLists);
    TARNIC_METHOD(b, BulletTable, GetVanishSpriteLists);
    TARNIC_METHOD(b, BulletTable, Awake);
    TARNIC_METHOD(b, BulletTable, OnDestroy);
})
