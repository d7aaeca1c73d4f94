// Feeds a damaged stored item-resources component (its script object and its script) to the
// persistent manager, read in file order, awakes what was read, then sets up a field item
// and a trail item of every stored row (and rows around them) and runs a few updates, as
// play does, through the game's stored-asset harness. With VORLA_FUZZ_WRITE_SEEDS=<folder>
// the start-up writes the seeds there (the stage's three kinds, two kinds only, a kind
// without rows, a row without sprites).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Game/InGame/items/FieldItem.h"
#include "Game/InGame/items/ItemResources.h"
#include "Game/InGame/items/TrailItem.h"
#include "Game/testing/GameFuzzing.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace {

using Game::InGame::FieldItem;
using Game::InGame::ItemParam;
using Game::InGame::ItemResources;
using Game::InGame::ItemSetting;
using Game::InGame::TrailItem;

struct ResourcesSpec
{
    int32_t kinds = 3;
    int32_t rowlessKind = -1; // this kind's setting has no row list
    int32_t spritelessRow = -1;
};

bool WriteResources(const std::string& path, const ResourcesSpec& spec)
{
    ::Object* script = CreateScriptAssetForClass(ItemResources::StaticClass());
    ::ScriptBehaviour* behaviour = static_cast<::ScriptBehaviour*>(
        CreateObjectByClassID(::ScriptBehaviour::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
    behaviour->Reset();
    behaviour->SetScript(script->GetInstanceID());
    bool written = false;
    if (ItemResources* resources = dynamic_cast<ItemResources*>(static_cast<TarnicObject*>(behaviour->GetInstance()))) {
        resources->settings = Array<Ref<ItemSetting>>::New(spec.kinds);
        for (int32_t kind = 0; kind < spec.kinds; ++kind) {
            Ref<ItemSetting> setting = TarnicNew<ItemSetting>();
            resources->settings[kind] = setting;
            if (kind == spec.rowlessKind)
                continue;
            const int32_t rows = kind == 2 ? 1 : 2;
            setting->itemParams = Array<Ref<ItemParam>>::New(rows);
            for (int32_t row = 0; row < rows; ++row) {
                Ref<ItemParam> param = TarnicNew<ItemParam>();
                param->value = kind == 2 ? 1 : 100 + 400 * row;
                if (row != spec.spritelessRow)
                    param->sprites = Array<Ref<VorlaEngine::Sprite>>::New(4);
                setting->itemParams[row] = param;
            }
        }
        SerializedFileWriter writer(false, false);
        writer.MapInstanceID(script->GetInstanceID(), 0, 1);
        writer.MapInstanceID(behaviour->GetInstanceID(), 0, 2);
        written = writer.AddObject(1, *script, LocalSerializedObjectIdentifier{-1, 0});
        written = writer.AddObject(2, *behaviour, LocalSerializedObjectIdentifier{0, 1}) && written;
        written = writer.WriteToFile(path.c_str()) && written;
    }
    DestroyObjectImmediate(behaviour);
    DestroyObjectImmediate(script);
    return written;
}

void WriteSeeds(const std::string& folder)
{
    const struct
    {
        const char* name;
        ResourcesSpec spec;
    } seeds[] = {
        {"whole", {}},
        {"two-kinds", {2}},
        {"rowless-kind", {3, 0}},
        {"no-sprites", {3, -1, 1}},
    };
    for (const auto& seed : seeds) {
        if (!WriteResources(folder + "/" + seed.name, seed.spec))
            std::fprintf(stderr, "The seed '%s' could not be written\n", seed.name);
    }
}

template <class T> T* MakeItem(const char* name)
{
    ::GameObject* object = CreateGameObjectWithTransform(name);
    EngineString error;
    ::Object* component = AddComponentUnchecked(*object, ::ScriptBehaviour::kClassID, nullptr, &error);
    static_cast<::ScriptBehaviour*>(component)->SetScript(CreateScriptAssetForClass(T::StaticClass())->GetInstanceID());
    T* item = dynamic_cast<T*>(static_cast<TarnicObject*>(static_cast<::ScriptBehaviour*>(component)->GetInstance()));
    if (item != nullptr)
        item->Actor::Init(Game::ObjectId::FromRaw(Game::ObjectId::MakeKind(5)));
    return item;
}

// Sets up a field item and a trail item of rows -1 .. 3 and runs a few of their updates.
void SetUpEveryRow()
{
    FieldItem* field = MakeItem<FieldItem>("Field");
    TrailItem* trail = MakeItem<TrailItem>("Trail");
    if (field == nullptr || trail == nullptr)
        return;
    for (int32_t row = -1; row <= 3; ++row) {
        field->Activate(0, 0, 0, 0);
        field->Setup(row, VorlaEngine::Vector3(0, 0, 40));
        field->StartPop();
        trail->Activate(0, 0, 0, 0);
        trail->Setup(row, VorlaEngine::Vector3(0, 0, 1));
        trail->Launch(0);
        for (int32_t i = 0; i < 6; ++i) {
            field->Tick(0, 1.0f / 60);
            trail->Tick(0, 1.0f / 60);
        }
        field->Deactivate();
        trail->Deactivate();
    }
    trail->Release();
}

// Reads the component's script object and its behaviour, awakes it and sets up every row.
void Play(const std::string& path)
{
    for (int64_t local = 1; local <= 2; ++local) {
        ::ScriptBehaviour* read = dynamic_cast<::ScriptBehaviour*>(
            PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), local)));
        if (ItemResources* resources =
                read != nullptr ? dynamic_cast<ItemResources*>(static_cast<TarnicObject*>(read->GetInstance()))
                                : nullptr)
            resources->Awake();
    }
    SetUpEveryRow();
    ItemResources::GetStatics().Instance = nullptr;
}

} // namespace

VORLA_STORED_ASSET_FUZZ_TARGET({.name = "item-resources", .writeSeeds = &WriteSeeds, .play = &Play});
