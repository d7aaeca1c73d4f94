// Game.DataAsset: the base of the game's list assets, an array of entries each naming an
// engine object and how many of it are wanted. The object pools read their rows from one;
// the entries are the asset's stored data and are only read here.
#pragma once

#include <cstdint>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicString.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"

namespace Game {

class DataAsset : public VorlaEngine::ManagedAsset
{
    TARNIC_CLASS_WITH_CTORS(DataAsset, VorlaEngine::ManagedAsset)
    DataAsset();

    // Game.DataAsset/Entry: one stored row.
    class Entry final : public System::Object
    {
        TARNIC_CLASS_WITH_CTORS(Entry, System::Object)
        Entry() { m_Count = 1; }
        Entry(Ref<System::String> label, Ref<VorlaEngine::Object> object, int32_t count)
            : m_Label(label), m_Object(object), m_Count(count)
        {
        }

        // Set with the entry; nothing reads it.
        Ref<System::String> m_Label;
        Ref<VorlaEngine::Object> m_Object;
        int32_t m_Count;
    };

    // An index outside the entries raises System.IndexOutOfRangeException, a null entry
    // System.NullReferenceException.
    Ref<VorlaEngine::Object> GetObject(int32_t index) { return m_Entries[index]->m_Object; }
    int32_t GetCount(int32_t index) { return m_Entries[index]->m_Count; }
    int32_t GetLength() { return m_Entries->GetLength(); }

    Ref<Array<Ref<Entry>>> m_Entries;
};

} // namespace Game
