// Feeds a damaged stored projectile table (the table's script object and its script) to the
// persistent manager, read in file order, awakes what was read, then fires one bullet per
// row through Init, cancels it into its vanish and runs a few updates, as play does, through
// the game's stored-asset harness. With
// VORLA_FUZZ_WRITE_SEEDS=<folder> the start-up writes the seeds there (a whole table, 29
// rows, an empty vanish list, a row without sprites).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Game/InGame/projectiles/Bullet.h"
#include "Game/InGame/projectiles/BulletTable.h"
#include "Game/testing/GameFuzzing.h"
#include "Game/testing/ScriptObjectFile.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace {

using Game::InGame::Bullet;
using Game::InGame::BulletDef;
using Game::InGame::BulletTable;

struct TableSpec
{
    int32_t rows = 30;
    int32_t vanish = 5;
    int32_t emptyVanish = -1;   // this vanish list has no frames
    int32_t spritelessRow = -1; // this row has no sprite list
};

bool WriteTable(const std::string& path, const TableSpec& spec)
{
    return GameTests::WriteScriptObjectFile<BulletTable>(path, [&](BulletTable& table) {
        for (int32_t i = 0; i < spec.rows; ++i) {
            Ref<BulletTable::DefinitionEntry> entry = TarnicNew<BulletTable::DefinitionEntry>();
            entry->definition = TarnicNew<BulletDef>();
            entry->definition->shape = i % 2;
            entry->definition->frameTicks = i % 4;
            entry->definition->radius = 4 + i % 10;
            if (i != spec.spritelessRow)
                entry->sprites = Array<Ref<VorlaEngine::Sprite>>::New(1 + i % 3);
            table.definitionEntries->Add(entry);
        }
        for (int32_t i = 0; i < spec.vanish; ++i) {
            Ref<BulletTable::VanishEntry> entry = TarnicNew<BulletTable::VanishEntry>();
            entry->sprites = Array<Ref<VorlaEngine::Sprite>>::New(i == spec.emptyVanish ? 0 : 4);
            table.vanishEntries->Add(entry);
        }
    });
}

void WriteSeeds(const std::string& folder)
{
    const struct
    {
        const char* name;
        TableSpec spec;
    } seeds[] = {
        {"whole", {}},
        {"rows-29", {29}},
        {"empty-vanish", {30, 5, 2}},
        {"no-sprites", {30, 5, -1, 7}},
    };
    for (const auto& seed : seeds) {
        if (!WriteTable(folder + "/" + seed.name, seed.spec))
            std::fprintf(stderr, "The seed '%s' could not be written\n", seed.name);
    }
}

// Fires one bullet per row from a live bullet object (its own owner), then cancels it.
void FireEveryRow()
{
    ::GameObject* object = CreateGameObjectWithTransform("Bullet");
    EngineString error;
    ::Object* component = AddComponentUnchecked(*object, ::ScriptBehaviour::kClassID, nullptr, &error);
    static_cast<::ScriptBehaviour*>(component)->SetScript(
        CreateScriptAssetForClass(Bullet::StaticClass())->GetInstanceID());
    Bullet* bullet =
        dynamic_cast<Bullet*>(static_cast<TarnicObject*>(static_cast<::ScriptBehaviour*>(component)->GetInstance()));
    if (bullet == nullptr)
        return;
    bullet->Actor::Init(Game::ObjectId::FromRaw(Game::ObjectId::MakeKind(1)));
    for (int32_t row = 0; row < BulletTable::kRowCount; ++row) {
        bullet->Activate(0, 0, 0, 0);
        VorlaEngine::Vector3 direction(0, -1, 0);
        if (bullet->Init(bullet, row, direction, true, true, 100, 10, 0.05f)) {
            bullet->OnUpdate(0, 1.0f / 60);
            bullet->Cancel(true, row % 4, 0);
            for (int32_t i = 0; i < 6; ++i)
                bullet->OnUpdate(0, 1.0f / 60);
        }
        bullet->Deactivate();
    }
}

// Reads the table's script object and its behaviour, awakes the table and fires every row.
void Play(const std::string& path)
{
    GameTests::ReadScriptObjectFile<BulletTable>(path, [](BulletTable& table) { table.Awake(); });
    FireEveryRow();
    BulletTable::GetStatics().instance = nullptr;
}

} // namespace

VORLA_STORED_ASSET_FUZZ_TARGET({.name = "bullet-table", .writeSeeds = &WriteSeeds, .play = &Play});
