#include "Game/InGame/items/ItemResources.h"

#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace Game::InGame {

ItemResources::Statics& ItemResources::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

ItemResources::ItemResources()
{
    settings = Array<Ref<ItemSetting>>::New(kKindCount);
}

void ItemResources::Awake()
{
    Statics& statics = GetStatics();
    if (VorlaEngine::Object::op_Implicit(statics.Instance)) {
        VorlaEngine::Object::DestroyImmediate(this);
        return;
    }
    if (!settings || settings->GetLength() < kKindCount)
        VorlaEngine::Debug::LogError(
            tarnic_string_new("ItemResources: three item settings needed; the missing kinds have no rows"));
    statics.Instance = this;
}

void ItemResources::OnDestroy()
{
    Statics& statics = GetStatics();
    if (statics.Instance.Get() == this)
        statics.Instance = nullptr;
}

Ref<Array<Ref<ItemSetting>>> ItemResources::GetSettings()
{
    Ref<ItemResources> instance = GetStatics().Instance;
    return VorlaEngine::Object::op_Implicit(instance) ? instance->settings : nullptr;
}

Ref<Array<Ref<ItemParam>>> ItemResources::GetRows(int32_t kind)
{
    Ref<Array<Ref<ItemSetting>>> all = GetSettings();
    Ref<ItemSetting> setting = all && kind >= 0 && kind < all->GetLength() ? all[kind] : nullptr;
    Ref<Array<Ref<ItemParam>>> rows = setting ? setting->itemParams : nullptr;
    return rows ? rows : Array<Ref<ItemParam>>::New(0);
}

Ref<ItemParam> ItemResources::GetParam(int32_t kind, int32_t row)
{
    Ref<Array<Ref<ItemParam>>> rows = GetRows(kind);
    return row >= 0 && row < rows->GetLength() ? rows[row] : nullptr;
}

} // namespace Game::InGame

using Game::InGame::ItemParam;
using Game::InGame::ItemResources;
using Game::InGame::ItemSetting;

TARNIC_DEFINE_CLASS(Game::InGame::ItemParam, "Game.InGame", "ItemParam", [](TarnicClassBuilder& b) {
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("value", &ItemParam::value);
    b.Field("sprites", &ItemParam::sprites);
    TarnicAddConstructor<ItemParam>(b);
})

TARNIC_DEFINE_CLASS(Game::InGame::ItemSetting, "Game.InGame", "ItemSetting", [](TarnicClassBuilder& b) {
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("itemParams", &ItemSetting::itemParams);
    TarnicAddConstructor<ItemSetting>(b);
})

TARNIC_DEFINE_CLASS(Game::InGame::ItemResources, "Game.InGame", "ItemResources", [](TarnicClassBuilder& b) {
    typedef ItemResources::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, Instance);
    b.Field("settings", &ItemResources::settings);
    TarnicAddConstructor<ItemResources>(b);
    TARNIC_METHOD(b, ItemResources, Awake);
    TARNIC_METHOD(b, ItemResources, OnDestroy);
    TARNIC_METHOD(b, ItemResources, GetSettings);
    TARNIC_METHOD(b, ItemResources, GetParam);
    TARNIC_METHOD(b, ItemResources, GetRows);
})
