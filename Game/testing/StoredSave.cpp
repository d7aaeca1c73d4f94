#include "Game/testing/StoredSave.h"

#include "Game/framework/save/FileStore.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/delegates/TarnicDelegate.h"
#include "Platform/tarnic/reflection/TarnicMethodInfo.h"

namespace GameTests {

// Keeps the record a synchronous load delivered.
class StoredSaveProbe final : public System::Object
{
    TARNIC_CLASS(StoredSaveProbe, System::Object)

    void OnDone(int32_t code, Game::FileStore::Request request)
    {
        if (code == Game::FileStore::kRead && request.item)
            m_Item = dynamic_cast<Game::SaveData*>(request.item.Get());
    }

    Ref<Game::SaveData> m_Item;
};

Ref<Game::SaveData> LoadStoredSave()
{
    Ref<Game::SaveData> place = TarnicNew<Game::SaveData>();
    place->GetFilePath();
    Ref<StoredSaveProbe> probe = TarnicNew<StoredSaveProbe>();
    Ref<Game::FileStore> store = TarnicNew<Game::FileStore>();
    store->Load(Ref<Game::IFileStoreItem>(place.Get()),
                TarnicNewDelegate<Game::FileStore::Callback, &StoredSaveProbe::OnDone>(probe.Get()), false);
    return probe->m_Item;
}

} // namespace GameTests

TARNIC_DEFINE_CLASS(GameTests::StoredSaveProbe, "GameTests", "StoredSaveProbe",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, GameTests::StoredSaveProbe, OnDone); })
