// Game.ObjectPool`1: the pool every play-time object is taken from. One row per prefab of
// its definition; objects are instantiated on first demand (or by Prewarm), kept across
// scene loads, and then only switched on (spawn) and off (return). Each object's id holds
// the pool's kind, its row and its slot, so an id resolves by two array look-ups. The pool
// keeps its active objects in spawn order, ticks them once a frame and takes back those
// that report themselves dead. The arrays, the list's nodes and the five callables are made
// by Create and the constructor: spawning, returning and ticking allocate nothing. T is the
// actor class. Main thread only.
#pragma once

#include <cstdint>

#include "Game/framework/actors/Actor.h"
#include "Game/framework/actors/FixedList.h"
#include "Game/framework/actors/ObjectId.h"
#include "Game/framework/data/DataAsset.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Scripting/VorlaEngine/debug/Debug.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace Game {

struct ObjectPoolDefinition
{
    static TarnicClass* StaticClass();
};
struct ObjectPoolRowDefinition
{
    static TarnicClass* StaticClass();
};

// Rows and ids: sub-kinds are one byte and slot indices two.
constexpr int32_t kPoolMaxRows = 256;
constexpr int32_t kPoolMaxRowCount = 65536;

// Reports a definition row the pool cannot use (a count outside 0..65536, a row beyond 255).
void ReportUnusablePoolRow(int32_t kind, int32_t row, int32_t count);
// Reports a spawn from a row the pool's definition does not have.
void ReportMissingPoolRow(int32_t kind, int32_t row, int32_t rowCount);

// Game.ObjectPool`1/Row: one prefab's bookkeeping. Its objects are on the free stack
// (created, inactive), in the active list (taken), lost (destroyed by someone else: they keep
// their slot, so their ids stay stale, and are never handed out again) or not created yet.
template <class T> struct ObjectPoolRow
{
    static TarnicClass* StaticClass();

    Ref<VorlaEngine::GameObject> Prefab;
    Ref<Array<Ref<T>>> FreeStack;
    int32_t FreeTop;  // -1 when empty
    int32_t Capacity; // 0 for an unusable row
    int32_t Created;  // they hold Instances slots 0 .. Created-1
    int32_t Lost;     // of those, destroyed objects taken off the active list or free stack
};

template <class T> class ObjectPool : public System::Object
{
public:
    typedef System::Object TarnicBaseType;
    typedef ObjectPoolRow<T> Row;
    typedef FixedList<Ref<T>> List;
    typedef IndexedPredicate<Ref<T>> Walk;
    typedef ItemMatch<Ref<T>> Match;
    static TarnicClass* StaticClass();
    explicit ObjectPool(TarnicRawInit raw) : System::Object(raw) {}

    ObjectPool()
    {
        m_TickOne = TarnicNewDelegate<Walk, &ObjectPool::TickOne>(this);
        m_ReturnEach = TarnicNewDelegate<Walk, &ObjectPool::ReturnEach>(this);
        m_KillInRow = TarnicNewDelegate<Walk, &ObjectPool::KillInRow>(this);
        m_ReturnInRow = TarnicNewDelegate<Walk, &ObjectPool::ReturnInRow>(this);
        m_IsInRow = TarnicNewDelegate<Match, &ObjectPool::IsInRow>(this);
    }

    // ---- set-up and teardown ----

    // Reads the rows of the definition (nothing without one); creates no object.
    void Create(int32_t kind, Ref<DataAsset> definition)
    {
        if (!VorlaEngine::Object::op_Implicit(definition))
            return;
        m_Kind = kind;
        m_RowCount = definition->GetLength();
        m_Rows = Array<Row>::New(m_RowCount);
        m_Instances = Array<Ref<TarnicArray>>::New(m_RowCount);
        int32_t total = 0;
        for (int32_t i = 0; i < m_RowCount; ++i) {
            Row& row = m_Rows[i];
            row.FreeTop = -1;
            const int32_t count = definition->GetCount(i);
            if (count == 0)
                continue;
            if (count < 0 || count > kPoolMaxRowCount || i >= kPoolMaxRows) {
                ReportUnusablePoolRow(kind, i, count);
                continue;
            }
            m_Instances[i] = Array<Ref<T>>::New(count);
            row.FreeStack = Array<Ref<T>>::New(count);
            Ref<VorlaEngine::GameObject> prefab = TarnicDowncast<VorlaEngine::GameObject>(
                tarnic_codegen_is_inst(definition->GetObject(i).Get(), VorlaEngine::GameObject::StaticClass()));
            if (!VorlaEngine::Object::op_Implicit(prefab))
                continue;
            row.Capacity = count;
            row.Created = 0;
            row.Prefab = prefab;
            total += count;
        }
        m_ActiveList = TarnicNew<List>(total);
    }
    // Creates up to count objects per row, pushed on the free stacks.
    void Prewarm(int32_t count)
    {
        for (int32_t i = 0; i < m_RowCount; ++i)
            PrewarmRow(i, count);
    }
    void PrewarmRows(Ref<Array<int32_t>> rows, int32_t count)
    {
        for (int32_t i = 0; i < rows->GetLength(); ++i)
            PrewarmRow(rows[i], count);
    }
    // Releases and destroys every object; the pool must be created again before use.
    void Destroy()
    {
        for (int32_t i = 0; i < m_RowCount; ++i) {
            Array<Ref<T>>* slots = GetRowInstances(i).Get();
            for (int32_t j = 0; slots != nullptr && j < slots->GetLength() && slots->Data()[j]; ++j)
                ReleaseAndDestroy(slots->Data()[j]);
        }
        m_Kind = 0;
        m_RowCount = 0;
        m_Rows = nullptr;
        m_Instances = nullptr;
        m_ActiveList = nullptr;
    }
    // For rows none of whose objects is active: releases and destroys their objects.
    void DestroyRows(Ref<Array<int32_t>> rows)
    {
        for (int32_t i = 0; i < rows->GetLength(); ++i) {
            const int32_t r = rows[i];
            Row& row = m_Rows[r];
            Ref<Array<Ref<T>>> slots = GetRowInstances(r);
            for (int32_t j = 0; j < row.Created; ++j) {
                Ref<T> item = slots[j];
                if (!item)
                    continue;
                ReleaseAndDestroy(item);
                slots[j] = nullptr;
                row.FreeStack[j] = nullptr;
            }
            row.Created = 0;
            row.FreeTop = -1;
            row.Lost = 0;
        }
    }

    // ---- spawning: false, and nothing spawned, when the row has nothing to give ----

    bool Spawn(int32_t row, Ref<T>& item, float x, float y, float z)
    {
        if (!TryTake(row, item))
            return false;
        item->Activate(m_ActiveList->get_Count() - 1, x, y, z);
        return true;
    }
    bool SpawnAt(int32_t row, float x, float y, float z)
    {
        Ref<T> item;
        return Spawn(row, item, x, y, z);
    }
    bool SpawnWithParent(int32_t row, Ref<VorlaEngine::Transform> parent, Ref<T>& item, float x, float y, float z)
    {
        if (!TryTake(row, item))
            return false;
        item->ActivateWithParent(m_ActiveList->get_Count() - 1, parent, x, y, z);
        return true;
    }
    bool SpawnWithParentAt(int32_t row, Ref<VorlaEngine::Transform> parent, float x, float y, float z)
    {
        Ref<T> item;
        return SpawnWithParent(row, parent, item, x, y, z);
    }

    // ---- per frame ----

    // Objects spawned after the mark get dt 0 on their first tick.
    void MarkTick() { m_TickSnapshot = m_ActiveList->get_Count(); }
    void TickAll(float dt)
    {
        m_TickDt = dt;
        if (m_ActiveList->get_Count() == 0)
            return;
        // Each tick first reads its actor's engine object (the enabled flag, within its first
        // 64 bytes), which lies apart from the actor: fetched two actors ahead.
        constexpr int kEnabledFlagReach = 48;
        m_ActiveList->RemoveUnlessWith([this](const Ref<T>& item, int32_t position) { return TickOne(item, position); },
                                       [](const Ref<T>& item) {
                                           if (char* native =
                                                   item ? static_cast<char*>(item->GetNativeObjectPtr()) : nullptr)
                                               __builtin_prefetch(native + kEnabledFlagReach);
                                       });
        m_TickSnapshot = m_ActiveList->get_Count();
    }

    // ---- bulk return and kill ----

    void DeactivateAll() { m_ActiveList->RemoveUnless(m_ReturnEach); }
    void DeactivateRow(int32_t row)
    {
        m_SelectedRow = row;
        m_ActiveList->RemoveUnless(m_ReturnInRow);
    }
    // The killed objects stay counted until the next TickAll returns them.
    void KillRow(int32_t row)
    {
        m_SelectedRow = row;
        m_ActiveList->RemoveUnless(m_KillInRow);
    }

    // ---- queries ----

    int32_t GetActiveCount() { return m_ActiveList->get_Count(); }
    int32_t ActiveCountInRow(int32_t row)
    {
        const Row& r = m_Rows[row];
        return r.Created - 1 - r.FreeTop - r.Lost;
    }
    bool AnyActive(int32_t row)
    {
        if (row < 0)
            return m_ActiveList->get_Count() > 0;
        m_SelectedRow = row;
        return m_ActiveList->Exists(m_IsInRow);
    }
    bool TryFindActive(int32_t row, Ref<T>& item)
    {
        if (row < 0) {
            item = nullptr;
            return m_ActiveList->get_Count() > 0;
        }
        m_SelectedRow = row;
        return m_ActiveList->Find(m_IsInRow, item);
    }
    // True for the active object the id names in this life; a sub-kind or index outside the
    // pool's arrays is refused without reading them.
    bool TryGet(ObjectId id, Ref<T>& item)
    {
        item = nullptr;
        if (id.GetKind() != m_Kind || !m_Instances)
            return false;
        const int32_t row = id.GetSubKind();
        const int32_t index = id.GetIndex();
        if (row >= m_Instances->GetLength())
            return false;
        Array<Ref<T>>* slots = static_cast<Array<Ref<T>>*>(m_Instances->Data()[row].Get());
        if (slots == nullptr || index >= slots->GetLength())
            return false;
        item = slots->Data()[index];
        if (!item || !item->m_Active)
            return false;
        return item->m_Id == id;
    }
    bool IsAlive(ObjectId id)
    {
        Ref<T> item;
        return TryGet(id, item);
    }
    void ForEachActive(Ref<ItemAction<Ref<T>>> action) { m_ActiveList->ForEach(action); }
    bool FindFirst(Ref<Match> match, Ref<T>& item)
    {
        item = nullptr;
        return m_ActiveList->get_Count() != 0 && m_ActiveList->Find(match, item);
    }
    // The smallest (largest) key; the first one spawned wins a tie.
    bool FindBest(Ref<ItemKey<Ref<T>>> key, bool smallest, Ref<T>& item)
    {
        item = nullptr;
        if (m_ActiveList->get_Count() == 0)
            return false;
        return smallest ? m_ActiveList->FindMin(key, item) : m_ActiveList->FindMax(key, item);
    }
    bool FindBestInt(Ref<ItemIntKey<Ref<T>>> key, bool smallest, Ref<T>& item)
    {
        item = nullptr;
        if (m_ActiveList->get_Count() == 0)
            return false;
        return smallest ? m_ActiveList->FindMinInt(key, item) : m_ActiveList->FindMaxInt(key, item);
    }

    // The row's slots (null for a row of count 0).
    Ref<Array<Ref<T>>> GetRowInstances(int32_t row) { return static_cast<Array<Ref<T>>*>(m_Instances[row].Get()); }

    // ---- internal ----

    Ref<T> CreateInstance(int32_t row)
    {
        Row& r = m_Rows[row];
        const int32_t index = r.Created;
        Ref<VorlaEngine::GameObject> made =
            TarnicCast<VorlaEngine::GameObject>(VorlaEngine::Object::Instantiate(r.Prefab).Get());
        VorlaEngine::Object::DontDestroyOnLoad(made);
        Ref<T> item = made->template GetComponent<T>();
        const ObjectId id =
            ObjectId::FromRaw(ObjectId::MakeKind(m_Kind) | ObjectId::MakeSubKind(row) | ObjectId::MakeIndex(index));
        item->Init(id);
        GetRowInstances(row)[index] = item;
        r.Created += 1;
        return item;
    }
    // The most recently returned object first, else a new one while the row has room.
    bool TryTake(int32_t row, Ref<T>& item)
    {
        item = nullptr;
        // A row the definition lacks (content naming a prefab it does not list) spawns nothing.
        if (row < 0 || row >= m_RowCount || !m_Rows) {
            ReportMissingPoolRow(m_Kind, row, m_RowCount);
            return false;
        }
        Row& r = m_Rows[row];
        // A returned object destroyed since (with its carrier, say) is dropped, not reused.
        while (r.FreeTop >= 0 && r.FreeStack[r.FreeTop]->CheckGone()) {
            r.FreeStack[r.FreeTop] = nullptr;
            r.FreeTop -= 1;
            r.Lost += 1;
        }
        if (r.FreeTop >= 0) {
            item = r.FreeStack[r.FreeTop];
            r.FreeTop -= 1;
        } else if (r.Created < r.Capacity) {
            item = CreateInstance(row);
        } else {
            return false;
        }
        m_ActiveList->Add(item);
        item->m_Id.NewSerial();
        return true;
    }
    // Pushes the object back and deactivates it; the caller's walk unlinks it. A destroyed
    // object is only counted lost: its GameObject is freed and it must never be taken again.
    void Return(Ref<T> item)
    {
        Row& r = m_Rows[item->m_Id.GetSubKind()];
        if (item->m_State == Actor::kStateGone || item->CheckGone()) {
            r.Lost += 1;
            return;
        }
        r.FreeTop += 1;
        r.FreeStack[r.FreeTop] = item;
        item->Deactivate();
    }
    bool TickOne(Ref<T> item, int32_t position)
    {
        const float dt = position < m_TickSnapshot ? m_TickDt : 0.0f;
        if (item->Tick(position, dt))
            return true;
        Return(item);
        return false;
    }
    bool ReturnEach(Ref<T> item, int32_t)
    {
        Return(item);
        return false;
    }
    bool ReturnInRow(Ref<T> item, int32_t)
    {
        if (item->m_Id.GetSubKind() != m_SelectedRow)
            return true;
        Return(item);
        return false;
    }
    bool KillInRow(Ref<T> item, int32_t)
    {
        if (item->m_Id.GetSubKind() == m_SelectedRow)
            item->Kill();
        return true;
    }
    int32_t IsInRow(Ref<T> item) { return item->m_Id.GetSubKind() == m_SelectedRow ? 1 : 0; }

    int32_t m_Kind;
    int32_t m_RowCount;
    Ref<Array<Row>> m_Rows;
    // Per row, slot i holds the object whose id index is i (a row of count 0 has none).
    // Arrays of arrays are arrays of plain arrays here; GetRowInstances types a row's.
    Ref<Array<Ref<TarnicArray>>> m_Instances;
    Ref<List> m_ActiveList;
    int32_t m_TickSnapshot;
    float m_TickDt;
    int32_t m_SelectedRow;
    Ref<Walk> m_TickOne;
    Ref<Walk> m_ReturnEach;
    Ref<Walk> m_KillInRow;
    Ref<Walk> m_ReturnInRow;
    Ref<Match> m_IsInRow;

private:
    void PrewarmRow(int32_t row, int32_t count)
    {
        Row& r = m_Rows[row];
        const int32_t room = r.Capacity - r.Created;
        const int32_t n = count < room ? count : room;
        Ref<Array<Ref<T>>> slots = n > 0 ? GetRowInstances(row) : nullptr;
        for (int32_t j = 0; j < n; ++j) {
            if (slots[j])
                continue;
            Ref<T> item = CreateInstance(row);
            r.FreeTop += 1;
            r.FreeStack[r.FreeTop] = item;
        }
    }
    void ReleaseAndDestroy(Ref<T> item)
    {
        if (item->CheckGone())
            return;
        item->Release();
        Ref<VorlaEngine::GameObject> gameObject = item->get_gameObject();
        if (VorlaEngine::Object::op_Implicit(gameObject))
            VorlaEngine::Object::Destroy(gameObject);
    }
};

template <class T> void ObjectPoolRowMembers(TarnicClassBuilder& b)
{
    typedef ObjectPoolRow<T> R;
    b.StructField("Prefab", &R::Prefab);
    b.StructField("FreeStack", &R::FreeStack);
    b.StructField("FreeTop", &R::FreeTop);
    b.StructField("Capacity", &R::Capacity);
    b.StructField("Created", &R::Created);
    b.StructField("Lost", &R::Lost);
}

template <class T> TarnicClass* ObjectPoolRow<T>::StaticClass()
{
    TARNIC_GENERIC_STRUCT_RECORD(ObjectPoolRow<T>, "Game", "ObjectPool`1/Row", &ObjectPoolRowDefinition::StaticClass,
                                 &ObjectPoolRowMembers<T>, &TarnicClassOf<T>::Get)
}

template <class T> void ObjectPoolMembers(TarnicClassBuilder& b)
{
    typedef ObjectPool<T> P;
    b.Field("Kind", &P::m_Kind, kTarnicFieldPrivate);
    b.Field("RowCount", &P::m_RowCount, kTarnicFieldPrivate);
    b.Field("Rows", &P::m_Rows, kTarnicFieldPrivate);
    b.Field("Instances", &P::m_Instances, kTarnicFieldPrivate);
    b.Field("ActiveList", &P::m_ActiveList, kTarnicFieldPrivate);
    b.Field("TickSnapshot", &P::m_TickSnapshot, kTarnicFieldPrivate);
    b.Field("TickDt", &P::m_TickDt, kTarnicFieldPrivate);
    b.Field("SelectedRow", &P::m_SelectedRow, kTarnicFieldPrivate);
    b.Field("tickOne", &P::m_TickOne, kTarnicFieldPrivate);
    b.Field("returnEach", &P::m_ReturnEach, kTarnicFieldPrivate);
    b.Field("killInRow", &P::m_KillInRow, kTarnicFieldPrivate);
    b.Field("returnInRow", &P::m_ReturnInRow, kTarnicFieldPrivate);
    b.Field("isInRow", &P::m_IsInRow, kTarnicFieldPrivate);
    b.template Method<&P::Create>("Create");
    b.template Method<&P::Prewarm>("Prewarm");
    b.template Method<&P::PrewarmRows>("PrewarmRows");
    b.template Method<&P::Destroy>("Destroy");
    b.template Method<&P::DestroyRows>("DestroyRows");
    b.template Method<&P::Spawn>("Spawn");
    b.template Method<&P::SpawnAt>("SpawnAt");
    b.template Method<&P::SpawnWithParent>("SpawnWithParent");
    b.template Method<&P::SpawnWithParentAt>("SpawnWithParentAt");
    b.template Method<&P::MarkTick>("MarkTick");
    b.template Method<&P::TickAll>("TickAll");
    b.template Method<&P::DeactivateAll>("DeactivateAll");
    b.template Method<&P::DeactivateRow>("DeactivateRow");
    b.template Method<&P::KillRow>("KillRow");
    b.template Method<&P::GetActiveCount>("GetActiveCount");
    b.template Method<&P::ActiveCountInRow>("ActiveCountInRow");
    b.template Method<&P::AnyActive>("AnyActive");
    b.template Method<&P::TryFindActive>("TryFindActive");
    b.template Method<&P::TryGet>("TryGet");
    b.template Method<&P::IsAlive>("IsAlive");
    b.template Method<&P::ForEachActive>("ForEachActive");
    b.template Method<&P::FindFirst>("FindFirst");
    b.template Method<&P::FindBest>("FindBest");
    b.template Method<&P::FindBestInt>("FindBestInt");
    b.template Method<&P::GetRowInstances>("GetRowInstances");
    b.template Method<&P::CreateInstance>("CreateInstance");
    b.template Method<&P::TryTake>("TryTake");
    b.template Method<&P::Return>("Return");
    b.template Method<&P::TickOne>("TickOne");
    b.template Method<&P::ReturnEach>("ReturnEach");
    b.template Method<&P::ReturnInRow>("ReturnInRow");
    b.template Method<&P::KillInRow>("KillInRow");
    b.template Method<&P::IsInRow>("IsInRow");
}

template <class T> TarnicClass* ObjectPool<T>::StaticClass()
{
    TARNIC_GENERIC_CLASS_RECORD(ObjectPool<T>, "Game", "ObjectPool`1", &ObjectPoolDefinition::StaticClass,
                                &ObjectPoolMembers<T>, &TarnicClassOf<T>::Get)
}

} // namespace Game
