// The score pop-up as the display pool's row 0, ticked by the hub's frame on real time.
#include <gtest/gtest.h>

#include <cmath>

#include "Game/InGame/effects/DisplayPool.h"
#include "Game/InGame/items/ScorePopup.h"
#include "Game/InGame/items/tests/ItemFixture.h"
#include "Game/InGame/system/InGameSettings.h"
#include "Game/InGame/system/ScoreCounter.h"
#include "Game/framework/sprites/SpriteText.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/ManagedAsset.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using Game::InGame::ScorePopup;
using ItemTests::kStep;

class ScorePopups : public ItemTests::ItemFixture
{
protected:
    void SetUp() override
    {
        ItemTests::ItemFixture::SetUp();
        const std::string path = m_Folder / "displays.assets";
        ASSERT_TRUE(ItemTests::WriteItemPoolFile(path, {{ScorePopup::StaticClass(), 4}}));
        m_Paths.push_back(path);
        m_Displays = TarnicNew<Game::InGame::DisplayPool>();
        m_Displays->Create(Game::InGame::InGameSystem::kDisplayKind, ItemTests::ReadItemPoolFile(path, 6));
        m_Displays->Prewarm(4);
        // The prefab's number and plate, on the made objects (the stored probe has neither).
        for (int32_t i = 0; i < 4; ++i) {
            Ref<ScorePopup> popup = TarnicCast<ScorePopup>(m_Displays->GetRowInstances(0)[i].Get());
            Ref<VorlaEngine::GameObject> object = popup->get_gameObject();
            popup->digits = object->AddComponent<Game::SpriteText>();
            popup->plate = object->AddComponent<VorlaEngine::SpriteRenderer>();
        }
        Statics().displayPool = m_Displays;
    }
    void TearDown() override
    {
        m_Displays->Destroy();
        m_Displays = nullptr;
        ItemTests::ItemFixture::TearDown();
    }
    Ref<ScorePopup> Spawn(int32_t points, Vector3 at = Vector3(0, 0, -30))
    {
        Ref<Game::Actor> actor;
        EXPECT_TRUE(m_Displays->Spawn(0, actor, at.x, at.y, at.z));
        Ref<ScorePopup> popup = TarnicCast<ScorePopup>(actor.Get());
        popup->SetValue(points);
        return popup;
    }

    Ref<Game::InGame::DisplayPool> m_Displays;
};

TEST_F(ScorePopups, CountsUpTheLastThreeDigitsHoldsFadesAndEndsAtEightTenths)
{
    struct Case
    {
        int32_t points;
        int32_t from, to;
        float scale;
    };
    const Case cases[] = {
        {1234, 1000, 1234, 1}, {7, 0, 7, 1}, {25678, 25000, 25678, 1.6f}, {2000000, 999000, 999999, 1.6f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points);
        Ref<ScorePopup> popup = Spawn(c.points);
        EXPECT_FLOAT_EQ(c.scale, popup->GetLocalScale().x);
        Step();
        const int32_t first = popup->digits->GetValue();
        EXPECT_GE(first, c.from);
        EXPECT_LT(first - c.from, (c.to - c.from) / 10 + 2) << "a frame in: near the start of the count";
        EXPECT_LE(popup->GetLocalScale().x, c.scale);
        int32_t last = first;
        int frames = 1;
        while (popup->IsActive() && frames < 100) {
            const float alpha = popup->plate->get_color().a;
            Step();
            ++frames;
            if (!popup->IsActive())
                break;
            EXPECT_GE(popup->digits->GetValue(), last) << frames;
            last = popup->digits->GetValue();
            EXPECT_LE(popup->plate->get_color().a, alpha);
            if (frames == 25) {
                EXPECT_EQ(c.to, last) << "shown in full by 0.4 s";
                EXPECT_FLOAT_EQ(1, popup->GetLocalScale().x);
                EXPECT_EQ(1, popup->state);
            }
        }
        EXPECT_EQ(c.to, last);
        EXPECT_NEAR(48, frames, 1) << "0.4 + 0.2 + 0.2 s";
    }
}

TEST_F(ScorePopups, HeadingTurnsAtMostSixDegreesAFrameAndAnOppositeHeadingStaysFinite)
{
    struct Case
    {
        const char* name;
        Vector3 start;
    };
    // The target is (-23, 0, 51.8) and the first heading (0, 0, -1).
    const Case cases[] = {{"below the target, heading exactly away", Vector3(-23, 0, -40)},
                          {"above the target", Vector3(-23, 0, 80)},
                          {"to the right", Vector3(20, 0, 0)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ref<ScorePopup> popup = Spawn(100, c.start);
        Vector3 heading = popup->heading;
        Vector3 position = popup->m_LocalPosition;
        float speed = 2;
        while (popup->IsActive()) {
            Step();
            if (!popup->IsActive())
                break;
            const Vector3 h = popup->heading;
            ASSERT_TRUE(std::isfinite(h.x) && std::isfinite(h.y) && std::isfinite(h.z));
            const float dot = std::max(-1.0f, std::min(1.0f, Vector3::Dot(h, heading)));
            EXPECT_LE(std::acos(dot) * 57.29578f, 6.0f + 1e-3f);
            EXPECT_NEAR(1, Vector3::Magnitude(h), 1e-4f);
            speed += 50 * kStep;
            EXPECT_NEAR(speed * kStep, Vector3::Magnitude(popup->m_LocalPosition - position), 1e-3f);
            heading = h;
            position = popup->m_LocalPosition;
        }
    }
}

TEST_F(ScorePopups, LaterPopupsDrawAboveEarlierOnes)
{
    Ref<ScorePopup> first = Spawn(10);
    Ref<ScorePopup> second = Spawn(20);
    Step();
    EXPECT_EQ(1, first->plate->get_sortingOrder());
    EXPECT_EQ(3, second->plate->get_sortingOrder());
}

TEST_F(ScorePopups, ACraftPickingUpAFieldItemScoresItsPointsAndShowsThemInAPopup)
{
    // The hub's collector: the pick-up goes to the craft's item handling.
    Item::SetCollector([](Ref<Game::InGame::Player> craft, int32_t kind, int32_t row, int32_t value) {
        craft->AddItem(kind, row, value);
    });
    m_Player->Actor::Init(Game::ObjectId::FromRaw(Game::ObjectId::MakeKind(3)));
    Statics().settings = VorlaEngine::ManagedAsset::CreateInstance<Game::InGame::InGameSettings>();
    Statics().score = TarnicNew<Game::InGame::ScoreCounter>();
    PlacePlayer(0, -10);
    Ref<FieldItem> item = SpawnField(0, 0);
    item->Setup(1, Vector3(0, 0, -1));
    int frames = 0;
    while (item->IsActive() && frames < 120) {
        Step();
        ++frames;
    }
    ASSERT_FALSE(item->IsActive());
    EXPECT_EQ(500, Statics().score->get_Score()) << "row 1 of the stage's field items";
    Ref<Game::Actor> shown;
    ASSERT_TRUE(m_Displays->TryFindActive(0, shown));
    Ref<ScorePopup> popup = TarnicCast<ScorePopup>(shown.Get());
    EXPECT_FLOAT_EQ(500, popup->finalValue);
    Step(30);
    EXPECT_EQ(500, popup->digits->GetValue());
}

} // namespace
