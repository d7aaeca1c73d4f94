#include "Game/framework/data/DataAsset.h"

#include "Game/framework/data/SerializableAttribute.h"
#include "Platform/tarnic/TarnicRegistration.h"

namespace Game {

DataAsset::DataAsset()
{
    if (!m_Entries)
        m_Entries = Array<Ref<Entry>>::New(0);
}

} // namespace Game

using Game::DataAsset;

TARNIC_DEFINE_CLASS(Game::DataAsset::Entry, "Game", "Entry", [](TarnicClassBuilder& b) {
    b.DeclaringClass(&DataAsset::StaticClass);
    b.TypeAttributes(Game::kSerializableTypeAttribute);
    b.Field("label", &DataAsset::Entry::m_Label);
    b.Field("object", &DataAsset::Entry::m_Object);
    b.Field("count", &DataAsset::Entry::m_Count);
})
TARNIC_DEFINE_CLASS(Game::DataAsset, "Game", "DataAsset", [](TarnicClassBuilder& b) {
    b.Field("entries", &DataAsset::m_Entries);
    TARNIC_METHOD(b, DataAsset, GetObject);
    TARNIC_METHOD(b, DataAsset, GetCount);
    TARNIC_METHOD(b, DataAsset, GetLength);
})
