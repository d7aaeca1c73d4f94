#include "Game/InGame/enemies/base/PartsEnemyAssets.h"

#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace Game::InGame {

PartsEnemyProfile::PartsEnemyProfile()
    : countA(1), countB(1), selection(-1), ratio(0.5f), enabledFlag(true), dirty(false)
{
    label = tarnic_string_new("");
    entries = Array<Ref<Entry>>::New(0);
    slots = Array<Ref<Slot>>::New(0);
}

void PartsEnemyProfile::ResetState()
{
    selection = -1;
    ratio = 0.5f;
    dirty = false;
    for (int32_t i = 0; entries && i < entries->GetLength(); ++i) {
        Entry* e = entries[i].Get();
        if (e != nullptr && e->kind != 1 && e->kind != 3)
            e->value = 0;
    }
    for (int32_t i = 0; slots && i < slots->GetLength(); ++i) {
        if (Slot* s = slots[i].Get()) {
            s->index = -1;
            s->counter = 0;
        }
    }
}

void PartsEnemyProfile::ResetAll()
{
    ResetState();
    for (int32_t i = 0; slots && i < slots->GetLength(); ++i) {
        Slot* s = slots[i].Get();
        if (s == nullptr)
            continue;
        s->width = 24;
        s->height = 24;
        s->flagA = false;
        s->flagB = false;
        s->count = 1;
        s->limit = 8;
        s->valueA = 0;
        s->valueB = 0;
    }
}

} // namespace Game::InGame

using Game::InGame::PartsEnemyProfile;

TARNIC_DEFINE_CLASS(Game::InGame::PartsEnemyData, "Game.InGame", "PartsEnemyData",
                    [](TarnicClassBuilder& b) { TarnicAddConstructor<Game::InGame::PartsEnemyData>(b); })
TARNIC_DEFINE_CLASS(PartsEnemyProfile::Entry, "Game.InGame", "Entry", [](TarnicClassBuilder& b) {
    typedef PartsEnemyProfile::Entry E;
    b.DeclaringClass(&PartsEnemyProfile::StaticClass);
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("kind", &E::kind);
    b.Field("value", &E::value);
    TarnicAddConstructor<E>(b);
})
TARNIC_DEFINE_CLASS(PartsEnemyProfile::Slot, "Game.InGame", "Slot", [](TarnicClassBuilder& b) {
    typedef PartsEnemyProfile::Slot S;
    b.DeclaringClass(&PartsEnemyProfile::StaticClass);
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("index", &S::index);
    b.Field("counter", &S::counter);
    b.Field("width", &S::width);
    b.Field("height", &S::height);
    b.Field("flagA", &S::flagA);
    b.Field("flagB", &S::flagB);
    b.Field("count", &S::count);
    b.Field("limit", &S::limit);
    b.Field("valueA", &S::valueA);
    b.Field("valueB", &S::valueB);
    TarnicAddConstructor<S>(b);
})
TARNIC_DEFINE_CLASS(PartsEnemyProfile, "Game.InGame", "PartsEnemyProfile", [](TarnicClassBuilder& b) {
    typedef PartsEnemyProfile P;
    b.Field("label", &P::label);
    b.Field("countA", &P::countA);
    b.Field("countB", &P::countB);
    b.Field("selection", &P::selection);
    b.Field("ratio", &P::ratio);
    b.Field("enabledFlag", &P::enabledFlag);
    b.Field("dirty", &P::dirty);
    b.Field("entries", &P::entries);
    b.Field("slots", &P::slots);
    TarnicAddConstructor<P>(b);
    TARNIC_METHOD(b, P, ResetState);
    TARNIC_METHOD(b, P, ResetAll);
})
