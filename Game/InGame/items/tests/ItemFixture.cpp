#include "Game/InGame/items/tests/ItemFixture.h"

#include "Platform/tarnic/reflection/TarnicMethodInfo.h"
#include "Scripting/VorlaEngine/rendering/Sprite.h"

namespace ItemTests {

// The in-game frame of the hub: every service with the play and real frame times.
class WorldDriver final : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(WorldDriver, VorlaEngine::ScriptBehaviour)

public:
    void Update()
    {
        if (Game::InGame::InGameSystem::GetStatics().itemPool)
            Game::InGame::InGameSystem::UpdateWorld(VorlaEngine::Time::get_deltaTime(),
                                                    VorlaEngine::Time::get_unscaledDeltaTime());
    }
};

namespace {

Ref<Game::InGame::ItemSetting> Setting(std::initializer_list<int32_t> values, int32_t frames)
{
    Ref<Game::InGame::ItemSetting> setting = TarnicNew<Game::InGame::ItemSetting>();
    setting->itemParams = Array<Ref<Game::InGame::ItemParam>>::New(static_cast<int32_t>(values.size()));
    int32_t i = 0;
    for (int32_t v : values) {
        Ref<Game::InGame::ItemParam> param = TarnicNew<Game::InGame::ItemParam>();
        param->value = v;
        param->sprites = Array<Ref<VorlaEngine::Sprite>>::New(frames);
        setting->itemParams[i++] = param;
    }
    return setting;
}

template <class T> Ref<T> InstanceOf(::ScriptBehaviour* behaviour)
{
    return behaviour != nullptr ? dynamic_cast<T*>(static_cast<TarnicObject*>(behaviour->GetInstance())) : nullptr;
}

} // namespace

void ItemFixture::SetUp()
{
    LoadedLevelTest::SetUp();
    Pickups().clear();
    Item::SetCollector(&RecordPickup);
    const std::string path = m_Folder / "items.assets";
    ASSERT_TRUE(WriteItemPoolFile(path, {{FieldItem::StaticClass(), 6}, {nullptr, 0}, {TrailItem::StaticClass(), 6}}));
    m_Paths.push_back(path);
    Ref<Game::DataAsset> definition = ReadItemPoolFile(path, 10);
    ASSERT_TRUE(definition);
    ASSERT_EQ(3, definition->GetLength());

    // The stage scene's resources: rows 0 and 1 of the field items, row 0 of the trail items.
    m_Resources = InstanceOf<Game::InGame::ItemResources>(Add(Game::InGame::ItemResources::StaticClass()));
    ASSERT_TRUE(m_Resources);
    m_Resources->settings[0] = Setting({100, 500}, 4);
    m_Resources->settings[1] = Setting({100, 500}, 4);
    m_Resources->settings[2] = Setting({1}, 0);
    ASSERT_EQ(m_Resources.Get(), Game::InGame::ItemResources::GetStatics().Instance.Get());

    m_Pool = TarnicNew<Game::InGame::ItemPool>();
    m_Pool->Create(Game::InGame::InGameSystem::kItemKind, definition);
    m_Pool->Prewarm(2147483647);
    Statics().itemPool = m_Pool;

    m_Players = TarnicNew<Game::InGame::PlayerManager>();
    Statics().playerManager = m_Players;
    m_Player = InstanceOf<Game::InGame::Player>(Add(Game::InGame::Player::StaticClass()));
    ASSERT_TRUE(m_Player);
    m_Players->m_SlotActive[0] = true;
    m_Players->m_CurrentPlayers[0] = m_Player;
    PlacePlayer(0, -200);

    ASSERT_EQ(1u, LoadLevel({WorldDriver::StaticClass()}, true).size());
}

void ItemFixture::TearDown()
{
    if (m_Pool)
        m_Pool->Destroy();
    Statics() = Game::InGame::InGameSystem::Statics{};
    Item::SetCollector(nullptr);
    m_Pool = nullptr;
    m_Players = nullptr;
    m_Player = nullptr;
    m_Resources = nullptr;
    DestroyLevelManagers();
    LoadedLevelTest::TearDown();
}

} // namespace ItemTests

TARNIC_DEFINE_CLASS(ItemTests::WorldDriver, "GameTests", "ItemWorldDriver",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, ItemTests::WorldDriver, Update); })
