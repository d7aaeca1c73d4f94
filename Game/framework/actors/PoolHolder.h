// Game.PoolHolder`1: one object pool behind forwarding members (create, destroy, prewarm,
// tick, spawn with an item, row queries). T is the actor class.
#pragma once

#include "Game/framework/actors/ObjectPool.h"

namespace Game {

struct PoolHolderDefinition
{
    static TarnicClass* StaticClass();
};

template <class T> class PoolHolder : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    static TarnicClass* StaticClass();
    explicit PoolHolder(TarnicRawInit raw) : System::Object(raw) {}
    PoolHolder() { m_Pool = TarnicNew<ObjectPool<T>>(); }

    void Create(int32_t kind, Ref<DataAsset> definition) { m_Pool->Create(kind, definition); }
    void Destroy() { m_Pool->Destroy(); }
    void Prewarm(int32_t count) { m_Pool->Prewarm(count); }
    void MarkTick() { m_Pool->MarkTick(); }
    void TickAll(float dt) { m_Pool->TickAll(dt); }
    bool Spawn(int32_t row, Ref<T>& item, float x, float y, float z) { return m_Pool->Spawn(row, item, x, y, z); }
    int32_t GetActiveCount() { return m_Pool->GetActiveCount(); }
    int32_t ActiveCountInRow(int32_t row) { return m_Pool->ActiveCountInRow(row); }
    bool AnyActive(int32_t row) { return m_Pool->AnyActive(row); }
    void DeactivateRow(int32_t row) { m_Pool->DeactivateRow(row); }
    void KillRow(int32_t row) { m_Pool->KillRow(row); }
    Ref<ObjectPool<T>> GetPool() { return m_Pool; }

    Ref<ObjectPool<T>> m_Pool;
};

template <class T> void PoolHolderMembers(TarnicClassBuilder& b)
{
    typedef PoolHolder<T> H;
    b.Field("pool", &H::m_Pool, kTarnicFieldPrivate);
    b.template Method<&H::Create>("Create");
    b.template Method<&H::Destroy>("Destroy");
    b.template Method<&H::Prewarm>("Prewarm");
    b.template Method<&H::MarkTick>("MarkTick");
    b.template Method<&H::TickAll>("TickAll");
    b.template Method<&H::Spawn>("Spawn");
    b.template Method<&H::GetActiveCount>("GetActiveCount");
    b.template Method<&H::ActiveCountInRow>("ActiveCountInRow");
    b.template Method<&H::AnyActive>("AnyActive");
    b.template Method<&H::DeactivateRow>("DeactivateRow");
    b.template Method<&H::KillRow>("KillRow");
    b.template Method<&H::GetPool>("GetPool");
}

template <class T> TarnicClass* PoolHolder<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(PoolHolder<T>, "Game", "PoolHolder`1", &PoolHolderDefinition::StaticClass,
                                &PoolHolderMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace Game
