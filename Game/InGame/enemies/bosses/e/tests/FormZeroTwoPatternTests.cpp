// Boss E's form-0 and form-2 attack behaviours, each on the part of an enemy from the hub's
// enemy pool, begun as the fight script begins them and updated by its part in the player
// loop at the fixed step, firing real bullets and shootable projectiles from the hub's pool.
#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <set>

#include "Game/InGame/effects/EffectPool.h"
#include "Game/InGame/effects/SpriteActors.h"
#include "Game/InGame/enemies/base/EnemyPart.h"
#include "Game/InGame/enemies/behaviours/tests/FireIntervalFixture.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour076.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour077.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour078.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour079.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour081.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour087.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour088.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour089.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour090.h"
#include "Game/InGame/enemies/bosses/e/EnemyBehaviour091.h"
#include "Game/InGame/projectiles/Shot.h"
#include "Game/testing/PoolObjects.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/objects/Transform.h"
#include "Scripting/VorlaEngine/rendering/SpriteRenderer.h"

namespace {

using namespace Game::InGame;
using FireIntervalTests::Seen;
using PatternTests::g_Frame;
using VorlaEngine::Vector3;

class BossEPatterns : public FireIntervalTests::FireIntervalTest
{
protected:
    // Behaviour T on a fixture enemy's part with gun ports at `ports`, idle and with nothing in
    // flight or noted: the part's own start begins its behaviours, as the boss's parts do, and
    // the boss stops them.
    template <class T> Ref<T> Gun(std::vector<Vector3> ports = {Vector3(0, 0, 0)}, std::function<void(T&)> set = {})
    {
        Ref<T> gun = SpawnEnemy<T>([&](T& b) {
            b.m_GunPortCount = static_cast<int32_t>(ports.size());
            b.m_GunPortOffsets = Array<Vector3>::New(b.m_GunPortCount);
            for (int32_t i = 0; i < b.m_GunPortCount; ++i)
                b.m_GunPortOffsets[i] = ports[static_cast<size_t>(i)];
            if (set)
                set(b);
        });
        Run(1); // the loop's first frame after the spawn
        gun->Stop();
        m_Pool->DeactivateAll();
        m_Live.clear();
        m_Born.clear();
        m_Shots.clear();
        PatternTests::g_FrameHook = [this](float dt) {
            if (m_BeforeFrame)
                m_BeforeFrame();
            Step(dt);
            NoteShots();
        };
        return gun;
    }
    void Reset()
    {
        m_BeforeFrame = nullptr;
        Clear();
        m_Shots.clear();
    }
    // Each shootable projectile as first seen: its frame and position.
    void NoteShots()
    {
        Array<Ref<Game::Actor>>* slots = m_Pool->GetRowInstances(4).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive()) {
                auto* shot = static_cast<Shot*>(slots->Data()[j].Get());
                m_Shots.emplace(shot->m_Id.GetRaw(), std::make_pair(g_Frame, shot->m_FieldPosition));
            }
    }
    // frame -> shootable projectiles first seen in it.
    std::map<int, int> ShotsByFrame() const
    {
        std::map<int, int> frames;
        for (const auto& [id, seen] : m_Shots)
            frames[seen.first] += 1;
        return frames;
    }
    static std::function<bool(const Seen&)> Row(int32_t row)
    {
        return [row](const Seen& s) { return s.row == row; };
    }
    static float Angle(const Seen& s) { return ClockwiseDegrees(Down(), s.direction); }
    static std::vector<float> SortedAngles(const std::vector<Seen>& seen)
    {
        std::vector<float> a;
        for (const Seen& s : seen)
            a.push_back(Angle(s));
        std::sort(a.begin(), a.end());
        return a;
    }

    // An effect pool whose only objects are one muzzle flash (081's effect row) and one
    // spare of its kind.
    void MakeFlashes()
    {
        Ref<Game::DataAsset> list = VorlaEngine::ManagedAsset::CreateInstance<Game::DataAsset>();
        list->m_Entries = Array<Ref<Game::DataAsset::Entry>>::New(EnemyBehaviour081::kFlashEffect + 1);
        for (int32_t i = 0; i <= EnemyBehaviour081::kFlashEffect; ++i) {
            Ref<VorlaEngine::GameObject> prefab = Object("Flash", nullptr);
            prefab->AddComponent<VorlaEngine::SpriteRenderer>();
            prefab->AddComponent<SpritePart>();
            prefab->SetActive(false);
            list->m_Entries[i] = TarnicNew<Game::DataAsset::Entry>(tarnic_string_new("row"), prefab,
                                                                   i == EnemyBehaviour081::kFlashEffect ? 2 : 0);
        }
        m_Effects = TarnicNew<EffectPool>();
        m_Effects->Create(10, list);
        Statics().effectPool = m_Effects;
    }
    bool FlashShown()
    {
        Array<Ref<Game::Actor>>* slots = m_Effects->GetRowInstances(EnemyBehaviour081::kFlashEffect).Get();
        for (int32_t j = 0; slots != nullptr && j < slots->GetLength(); ++j)
            if (slots->Data()[j] && slots->Data()[j]->IsActive())
                return true;
        return false;
    }
    void DropFlashes()
    {
        Statics().effectPool = nullptr;
        GameTests::DestroyPoolObjects(m_Effects.Get());
        m_Effects = nullptr;
    }

    std::map<uint64_t, std::pair<int, Vector3>> m_Shots;
    std::function<void()> m_BeforeFrame;
    Ref<EffectPool> m_Effects;
};

TEST_F(BossEPatterns, FormZeroAttacksFireTheirCountsAnglesAndTimes)
{
    MakePool(2000, 300);
    PlacePlayer(0, -400); // straight below: every aim at the player points down the screen
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"087 two bursts of ten widening fans, 0.90001791 s a burst, 3.3333998 s between",
         [this] {
             Ref<EnemyBehaviour087> gun = Gun<EnemyBehaviour087>();
             gun->Begin(0, 0);
             Run(560);
             EXPECT_FALSE(gun->get_IsBusy());
             const std::map<int, int> fans = ShotsByFrame();
             ASSERT_EQ(20u, fans.size());
             std::vector<int> frames;
             int k = 0;
             for (const auto& [frame, n] : fans) {
                 EXPECT_EQ(7 + k % 10, n) << "fan " << k;
                 frames.push_back(frame);
                 ++k;
             }
             EXPECT_EQ(54, frames[9] - frames[0]) << "0.90001791 s";
             EXPECT_EQ(200, frames[10] - frames[9]) << "3.3333998 s";
             EXPECT_EQ(54, frames[19] - frames[10]);
         }},
        {"088 three volleys of 111, layer 1's arms between layer 0's",
         [this] {
             Ref<EnemyBehaviour088> gun = Gun<EnemyBehaviour088>();
             gun->Begin(0, 0);
             Run(420);
             EXPECT_FALSE(gun->get_IsBusy());
             const std::vector<int> volleys = BirthFrames(Row(17));
             ASSERT_EQ(3u, volleys.size());
             EXPECT_EQ(200, volleys[1] - volleys[0]);
             for (int frame : volleys)
                 ASSERT_EQ(111u, Born(frame, frame + 1, Row(17)).size());
             for (int layer = 0; layer < 2; ++layer) {
                 const float speed = layer == 0 ? 250.0f : 190.0f;
                 float low = 0, high = 0, sum = 0;
                 int n = 0;
                 for (const Seen& s : Born(volleys[0], volleys[0] + 1)) {
                     if (std::fabs(s.speed - speed) > 1e-3f)
                         continue;
                     // Offset from the nearest arm of the layer.
                     const float off = std::remainder(Angle(s) - 60.0f * static_cast<float>(layer), 120.0f);
                     low = std::min(low, off);
                     high = std::max(high, off);
                     sum += off;
                     ++n;
                 }
                 EXPECT_EQ(layer == 0 ? 51 : 60, n) << layer;
                 EXPECT_NEAR(layer == 0 ? 48 : 57, high, 0.05f) << layer;
                 EXPECT_NEAR(-high, low, 0.05f) << layer;
                 EXPECT_NEAR(0, sum / static_cast<float>(n), 0.05f) << "fans centred on their arms " << layer;
             }
         }},
        {"089 group 0 at -28, -33, -38, mirrored at -60, -55, -50; 16 bursts of 3 volleys",
         [this] {
             for (bool mirrored : {false, true}) {
                 Ref<EnemyBehaviour089> gun =
                     Gun<EnemyBehaviour089>({Vector3(-0.5f, 0, 0), Vector3(0, 0, 0), Vector3(0.5f, 0, 0)},
                                            [mirrored](EnemyBehaviour089& g) { g.m_Mirrored = mirrored; });
                 gun->Begin(0, 0);
                 Run(40 * 16 + 10);
                 EXPECT_FALSE(gun->get_IsBusy()) << mirrored;
                 const std::vector<int> volleys = BirthFrames(Row(2));
                 ASSERT_EQ(48u, volleys.size()) << mirrored;
                 EXPECT_EQ(6, volleys[1] - volleys[0]);
                 EXPECT_EQ(28, volleys[3] - volleys[2]) << "0.46667597 s between bursts";
                 const std::vector<Seen> first = Born(volleys[0], volleys[0] + 1, Row(2));
                 ASSERT_EQ(15u, first.size());
                 // Group 0 from gun ports 0, 1, 2; the field camera shows world x mirrored.
                 std::vector<Seen> group;
                 for (const Seen& s : first)
                     if (std::fabs(Angle(s) - (mirrored ? -55.0f : -33.0f)) < 6)
                         group.push_back(s);
                 std::sort(group.begin(), group.end(),
                           [](const Seen& a, const Seen& b) { return a.position.x > b.position.x; });
                 ASSERT_EQ(3u, group.size()) << mirrored;
                 for (size_t j = 0; j < 3; ++j)
                     EXPECT_NEAR(mirrored ? -60.0f + 5.0f * j : -28.0f - 5.0f * j, Angle(group[j]), 0.05f)
                         << mirrored << " port " << j;
                 Reset();
             }
         }},
        {"077 carriers shed pairs 0.016667 s after firing when even, 0.18333699 s when odd",
         [this] {
             Ref<EnemyBehaviour077> gun = Gun<EnemyBehaviour077>();
             gun->Begin(0, 0);
             Run(70);
             EXPECT_FALSE(gun->get_IsBusy()) << "four carriers, 0.33334 s apart";
             const std::map<int, int> carriers = ShotsByFrame();
             ASSERT_EQ(4u, carriers.size());
             const int c0 = carriers.begin()->first;
             const int c1 = std::next(carriers.begin())->first;
             EXPECT_EQ(20, c1 - c0);
             const std::vector<int> sheds = BirthFrames(Row(17));
             ASSERT_GE(sheds.size(), 3u);
             EXPECT_EQ(c0 + 1, sheds[0]);
             EXPECT_EQ(c0 + 21, sheds[1]) << "then every 0.33334 s";
             EXPECT_EQ(c1 + 11, sheds[2]);
             const std::vector<Seen> pairs = Born(sheds[0], sheds[0] + 1, Row(17));
             ASSERT_EQ(6u, pairs.size());
             int left = 0;
             std::set<int> heights;
             for (const Seen& s : pairs) {
                 EXPECT_NEAR(150, s.speed, 1e-3f);
                 left += s.direction.x < 0;
                 heights.insert(static_cast<int>(std::lround(s.position.y)));
             }
             EXPECT_EQ(3, left);
             EXPECT_EQ(3u, heights.size()) << "10 above, level with and 10 below the carrier";
         }},
        {"078 carriers from gun ports 0, 1, 0, 1; each bursts into 8 arms of 6 and a ring of 5",
         [this] {
             Ref<EnemyBehaviour078> gun = Gun<EnemyBehaviour078>({Vector3(-1, 0, 0), Vector3(1, 0, 0)});
             gun->Begin(0, 0);
             Run(400);
             EXPECT_FALSE(gun->get_IsBusy());
             std::vector<std::pair<int, float>> carriers;
             for (const auto& [id, seen] : m_Shots)
                 carriers.emplace_back(seen.first, seen.second.x);
             std::sort(carriers.begin(), carriers.end());
             ASSERT_EQ(4u, carriers.size());
             EXPECT_GT(std::fabs(carriers[0].second - carriers[1].second), 10.0f) << "the two gun ports take turns";
             for (size_t k = 0; k < 4; ++k) {
                 EXPECT_EQ(carriers[k % 2].second, carriers[k].second) << "carrier " << k;
                 if (k > 0) {
                     EXPECT_EQ(120, carriers[k].first - carriers[k - 1].first);
                 }
             }
             const int burst = carriers[0].first + 10;
             EXPECT_EQ(48u, Born(burst, burst + 1, Row(24)).size()) << "0.16667 s after firing";
             EXPECT_EQ(5u, Born(burst, burst + 1, Row(17)).size());
             // In each arm the slowest bullet travels 15 degrees on from the fastest.
             const std::vector<Seen> burstBullets = Born(burst, burst + 1, Row(24));
             int paired = 0;
             for (const Seen& slow : burstBullets) {
                 if (std::fabs(slow.speed - 160) > 1e-3f)
                     continue;
                 for (const Seen& fast : burstBullets)
                     if (std::fabs(fast.speed - 210) < 1e-3f &&
                         std::fabs(std::remainder(Angle(slow) - Angle(fast), 360.0f) - 15) < 0.05f)
                         ++paired;
             }
             EXPECT_EQ(8, paired);
             const std::vector<int> arms = BirthFrames(Row(24));
             ASSERT_GE(arms.size(), 2u);
             EXPECT_EQ(burst, arms[0]);
             EXPECT_EQ(80, arms[1] - arms[0]) << "1.33336 s";
         }},
        {"079 get_Count goes 0 to 7; every volley's first ring from the open circle",
         [this] {
             Ref<EnemyBehaviour079> gun = Gun<EnemyBehaviour079>();
             gun->Begin(0, 0);
             std::vector<int32_t> counts{gun->get_Count()};
             for (int i = 0; i < 500 && gun->get_IsBusy(); ++i) {
                 Run(1);
                 if (gun->get_Count() != counts.back())
                     counts.push_back(gun->get_Count());
             }
             EXPECT_FALSE(gun->get_IsBusy());
             EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7}), counts);
             const std::vector<int> rings = BirthFrames(Row(16));
             ASSERT_GE(rings.size(), 14u);
             EXPECT_EQ(2, rings[1] - rings[0]);
             EXPECT_EQ(35, rings[13] - rings[12]) << "0.583345 s between volleys";
             const std::vector<Seen> open = Born(rings[0], rings[0] + 1, Row(16));
             ASSERT_EQ(20u, open.size());
             float speed = open[0].speed;
             for (const Seen& s : open)
                 EXPECT_NEAR(80, s.position.get_magnitude(), 0.5f) << "on the circle of 80";
             EXPECT_NEAR(200, speed, 0.01f);
             const std::vector<Seen> closing = Born(rings[12], rings[12] + 1, Row(16));
             ASSERT_EQ(20u, closing.size());
             EXPECT_NEAR(200 + 15 * 12, closing[0].speed, 0.01f);
             // 12/13 of the way the points have gathered near one end of the circle.
             float spread = 0;
             for (const Seen& s : closing)
                 spread = std::max(spread, (s.position - closing[0].position).get_magnitude());
             EXPECT_LT(spread, 60.0f);
             std::vector<float> a = SortedAngles(open);
             for (size_t i = 1; i < a.size(); ++i)
                 EXPECT_NEAR(18, a[i] - a[i - 1], 0.05f) << "a full ring of directions";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        Reset();
    }
}

// A carrier's ring of five, wherever the craft stands, sends one bullet straight at the
// craft's screen point from the carrier's burst point (the ring's centre).
TEST_F(BossEPatterns, TheCarriersRingOfFiveAimsOneBulletAtTheCraft)
{
    MakePool(2000, 300);
    for (const Vector3 craft : {Vector3(250, -300, 0), Vector3(-280, -150, 0), Vector3(60, -520, 0)}) {
        SCOPED_TRACE(craft.x);
        PlacePlayer(craft.x, craft.y);
        Ref<EnemyBehaviour078> gun = Gun<EnemyBehaviour078>({Vector3(-1, 0, 0), Vector3(1, 0, 0)});
        gun->Begin(0, 0);
        Run(40);
        const std::vector<int> rings = BirthFrames(Row(17));
        ASSERT_FALSE(rings.empty());
        const std::vector<Seen> ring = Born(rings[0], rings[0] + 1, Row(17));
        ASSERT_EQ(5u, ring.size());
        Vector3 centre(0, 0, 0);
        for (const Seen& b : ring)
            centre = centre + b.position / 5.0f;
        const Vector3 toward = (craft - centre).get_normalized();
        float nearest = 180;
        for (const Seen& b : ring)
            nearest = std::min(nearest, std::fabs(ClockwiseDegrees(toward, b.direction)));
        EXPECT_LT(nearest, 0.05f);
        gun->Stop();
        Reset();
    }
}

TEST_F(BossEPatterns, CrossFireAndRotorBurst)
{
    MakePool(2000, 100);
    PlacePlayer(0, -400);
    struct Case
    {
        const char* name;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"090 splits 0.16667 s after the first update and 0.36667398 + 0.66668 s later; six children a carrier",
         [this] {
             Ref<EnemyBehaviour090> gun = Gun<EnemyBehaviour090>();
             gun->Begin(0, 0);
             Run(500);
             EXPECT_TRUE(gun->get_IsBusy()) << "until stopped";
             const std::vector<int> carriers = BirthFrames(Row(24));
             ASSERT_GE(carriers.size(), 40u);
             EXPECT_EQ(8, carriers[1] - carriers[0]);
             const int b = carriers[0];
             auto child = [](const Seen& s) { return s.row == 3 && std::fabs(s.speed - 280) < 1e-3f; };
             EXPECT_EQ(2u, Born(b, b + 1, Row(24)).size());
             EXPECT_EQ(2u, Born(b, b + 1, Row(3)).size()) << "the pair at -15 and +15";
             EXPECT_EQ(12u, Born(b + 10, b + 11, child).size()) << "first split, 0.16667 s after the first update";
             const int second = b + 10 + 22 + 40;
             EXPECT_EQ(12u, Born(second, second + 1, child).size()) << "second split";
             // A carrier that splits after the second set has opened (3 s on): entries 1-3
             // clockwise and 0-2 counter-clockwise for k = 0 (at -44), 0-2 and 1-3 for k = 1.
             const int late = carriers[30] + 72;
             std::vector<Seen> children = Born(late, late + 1, child);
             ASSERT_EQ(12u, children.size());
             const std::vector<float> want = {-121, -89, -74, -59, -29, -14, 14, 29, 59, 74, 89, 121};
             const std::vector<float> got = SortedAngles(children);
             for (size_t i = 0; i < want.size(); ++i)
                 EXPECT_NEAR(want[i], got[i], 0.5f) << i;
             EXPECT_EQ(EnemyBehaviour090::kOpen, gun->m_SplitState[1]);
             gun->Stop();
         }},
        {"081 without its rotor logs once and still fires its stars",
         [this] {
             LogCapture log;
             Ref<EnemyBehaviour081> gun = Gun<EnemyBehaviour081>();
             gun->Begin(0, 0);
             Run(70);
             EXPECT_EQ(1, log.Count("no rotor")) << "once, however often it is begun and updated";
             EXPECT_EQ(1u, BirthFrames(Row(22)).size());
         }},
        {"091 unmirrored fires arms in cycles 0 and 2 and fans in 1 and 3; mirrored the opposite",
         [this] {
             for (bool mirrored : {false, true}) {
                 Ref<EnemyBehaviour091> gun = Gun<EnemyBehaviour091>(
                     {Vector3(0, 0, 0)}, [mirrored](EnemyBehaviour091& g) { g.m_Mirrored = mirrored; });
                 std::map<int, int32_t> cycleOf; // frame -> the cycle it began in
                 m_BeforeFrame = [&] { cycleOf[g_Frame] = gun->m_CycleCount; };
                 gun->Begin(0, 0);
                 Run(700);
                 EXPECT_FALSE(gun->get_IsBusy());
                 EXPECT_EQ(4, gun->m_CycleCount);
                 std::map<int32_t, int> volleys, bullets, fans;
                 for (int f : BirthFrames(Row(16))) {
                     volleys[cycleOf[f]] += 1;
                     bullets[cycleOf[f]] += static_cast<int>(Born(f, f + 1, Row(16)).size());
                 }
                 std::map<int32_t, std::vector<int>> fanSizes;
                 for (const auto& [frame, n] : ShotsByFrame())
                     fanSizes[cycleOf[frame]].push_back(n);
                 const int32_t armCycles[2] = {mirrored ? 1 : 0, mirrored ? 3 : 2};
                 const int32_t fanCycles[2] = {mirrored ? 0 : 1, mirrored ? 2 : 3};
                 EXPECT_EQ(2u, volleys.size()) << mirrored;
                 EXPECT_EQ(2u, fanSizes.size()) << mirrored;
                 for (int32_t c : armCycles) {
                     EXPECT_EQ(7, volleys[c]) << mirrored << " cycle " << c;
                     EXPECT_EQ(7 * 15, bullets[c]) << mirrored << " cycle " << c;
                 }
                 for (int32_t c : fanCycles)
                     EXPECT_EQ((std::vector<int>{3, 4, 5, 6, 7}), fanSizes[c]) << mirrored << " cycle " << c;
                 Reset();
             }
         }},
        {"081 turns the rotor from 90 to 360 over 1 s, not at all from 0; stars spray every 0.11666899 s",
         [this] {
             for (float start : {90.0f, 0.0f}) {
                 MakeFlashes();
                 Ref<EnemyBehaviour081> gun = Gun<EnemyBehaviour081>();
                 Ref<VorlaEngine::GameObject> rotor = Object("Rotor", nullptr);
                 rotor->get_transform()->set_localRotation(VorlaEngine::Quaternion::AngleAxis(start, Vector3(0, 0, 1)));
                 gun->Setup(rotor->get_transform());
                 gun->Begin(0, 0);
                 EXPECT_NEAR(start == 0 ? 0 : 360, gun->m_EndAngle, 1e-3f);
                 float last = start;
                 for (int i = 0; i < 59; ++i) {
                     Run(1);
                     float z = rotor->get_transform()->get_localEulerAngles().z;
                     if (start == 0) {
                         EXPECT_NEAR(0, std::remainder(z, 360.0f), 1e-3f) << i;
                         continue;
                     }
                     if (z < 1)
                         z += 360; // the euler angle wraps at the full turn
                     EXPECT_GE(z, last - 1e-3f) << i;
                     last = z;
                 }
                 EXPECT_EQ(0, gun->m_Phase) << "home after 1 s";
                 Run(1);
                 EXPECT_EQ(1, gun->m_Phase);
                 if (start != 0) {
                     EXPECT_GT(last, 359.0f);
                 }
                 // The frame whose start first finds the muzzle flash shown: the one after it fired.
                 int flash = -1;
                 m_BeforeFrame = [&] {
                     if (flash < 0 && FlashShown())
                         flash = g_Frame;
                 };
                 Run(60);
                 m_BeforeFrame = nullptr;
                 const std::vector<int> stars = BirthFrames(Row(22));
                 ASSERT_EQ(1u, stars.size()) << start;
                 EXPECT_EQ(stars[0] + 1, flash) << "the muzzle flash comes with the first star";
                 const std::vector<Seen> star = Born(stars[0], stars[0] + 1, Row(22));
                 ASSERT_EQ(5u, star.size());
                 std::vector<int> sprays = BirthFrames(Row(17));
                 ASSERT_GE(sprays.size(), 6u);
                 EXPECT_EQ(stars[0], sprays[0]) << "the first spray at once, at the first call";
                 EXPECT_EQ(20u, Born(sprays[0], sprays[0] + 1, Row(17)).size()) << "four from each of five";
                 EXPECT_NEAR(7.0, (sprays[5] - sprays[0]) / 5.0, 0.21) << "every 0.11666899 s";
                 if (start == 0) {
                     Run(240);
                     EXPECT_FALSE(gun->get_IsBusy()) << "three stars";
                     EXPECT_EQ(3, gun->m_VolleyCount);
                 }
                 Reset();
                 DropFlashes();
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.run();
        Reset();
    }
}

TEST_F(BossEPatterns, ThreeStreamBarrageKeepsItsSpeedsAnglesAndTimes)
{
    MakePool(2000, 0);
    PlacePlayer(0, -400);
    EXPECT_EQ(90.0f, EnemyBehaviour076::SpiralSpeed(0));
    EXPECT_FLOAT_EQ(89.99999f, EnemyBehaviour076::SpiralSpeed(59)) << "the sine of pi in single precision";
    EXPECT_FLOAT_EQ(189.96457f, EnemyBehaviour076::SpiralSpeed(29));
    EXPECT_FLOAT_EQ(189.96457f, EnemyBehaviour076::SpiralSpeed(30));

    Ref<EnemyBehaviour076> gun = Gun<EnemyBehaviour076>();
    std::vector<int> spirals;
    std::vector<float> armBases;
    std::vector<float> spiralBases;
    m_BeforeFrame = [&] {
        armBases.push_back(gun->m_ArmBase);
        spiralBases.push_back(gun->m_SpiralBase);
    };
    gun->Begin(0, 0);
    const int begun = g_Frame;
    int32_t lastCount = gun->m_SpiralCount;
    float lastTimer = gun->m_SpiralTimer;
    for (int i = 0; i < 340; ++i) {
        Run(1);
        if (gun->m_SpiralTimer > lastTimer)
            spirals.push_back(g_Frame - begun);
        lastTimer = gun->m_SpiralTimer;
        lastCount = gun->m_SpiralCount;
    }
    (void)lastCount;
    EXPECT_TRUE(gun->get_IsBusy());
    ASSERT_GE(spirals.size(), 5u);
    EXPECT_EQ(1, spirals[0]) << "0.016667 s";
    for (size_t k = 1; k < 4; ++k)
        EXPECT_NEAR(32, spirals[k] - spirals[k - 1], 1) << "0.533344 s " << k;
    EXPECT_NEAR(192, spirals[4] - spirals[3], 1) << "3.2000637 s";

    // The first spiral: 60 bullets of row 8, 9 degrees apart, from 90 up to 189.96 and back.
    const std::vector<Seen> spiral = Born(begun, begun + 1, Row(8));
    ASSERT_EQ(60u, spiral.size());
    float low = 1e9f, high = 0;
    for (const Seen& s : spiral) {
        low = std::min(low, s.speed);
        high = std::max(high, s.speed);
    }
    EXPECT_FLOAT_EQ(89.99999f, low);
    EXPECT_FLOAT_EQ(189.96457f, high);

    // Sprays every other frame, two bullets of rows 3 and 2 sharing 300, 150, 200, 300.
    const std::vector<int> sprays = BirthFrames(Row(2));
    ASSERT_GE(sprays.size(), 4u);
    const float speeds[4] = {300, 150, 200, 300};
    for (size_t k = 0; k < 4; ++k) {
        const std::vector<Seen> narrow = Born(sprays[k], sprays[k] + 1, Row(2));
        const std::vector<Seen> wide = Born(sprays[k], sprays[k] + 1, Row(3));
        ASSERT_EQ(1u, narrow.size()) << k;
        ASSERT_EQ(1u, wide.size()) << k;
        EXPECT_NEAR(speeds[k], narrow[0].speed, 1e-3f) << k;
        EXPECT_NEAR(speeds[k], wide[0].speed, 1e-3f) << k;
        EXPECT_LE(std::fabs(Angle(narrow[0])), 70.01f) << "within 70 of the aim " << k;
        if (k > 0) {
            EXPECT_EQ(2, sprays[k] - sprays[k - 1]);
        }
    }

    // Arm n: its slowest row-24 bullet at armBase + 90 n, its slowest row-9 bullet 4.5 further.
    const std::vector<int> arms = BirthFrames(Row(9));
    ASSERT_GE(arms.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        const float base = armBases[static_cast<size_t>(arms[n] - begun)] + 90.0f * static_cast<float>(n);
        const std::vector<Seen> arm = Born(arms[n], arms[n] + 1);
        int rows24 = 0, rows9 = 0;
        for (const Seen& s : arm) {
            rows24 += s.row == 24;
            rows9 += s.row == 9;
            if (s.row == 24 && std::fabs(s.speed - 100) < 1e-3f) {
                EXPECT_NEAR(0, std::remainder(Angle(s) - base, 360.0f), 0.05f) << n;
            }
            if (s.row == 9 && std::fabs(s.speed - 120) < 1e-3f) {
                EXPECT_NEAR(0, std::remainder(Angle(s) - base - 4.5f, 360.0f), 0.05f) << n;
            }
        }
        EXPECT_EQ(60, rows24) << n;
        EXPECT_EQ(60, rows9) << n;
        if (n > 0) {
            EXPECT_EQ(16, arms[n] - arms[n - 1]);
        }
    }
    EXPECT_GT(armBases.back(), armBases.front()) << "the drift adds up";

    // A frame longer than an interval fires each stream once; the overshoot shortens the next.
    gun->Begin(0, 0);
    gun->Update(0.1f);
    EXPECT_EQ(1, gun->m_SprayCount);
    EXPECT_EQ(1, gun->m_SpiralCount);
    EXPECT_EQ(1, gun->m_ArmCount);
    EXPECT_NEAR(0.016667f + 0.033334f - 0.1f, gun->m_SprayTimer, 1e-5f);

    // An owner part in state 32 leaves Begin idle.
    gun->Stop();
    m_Enemy->GetComponentInChildren<EnemyPart>(true)->AddState(32);
    gun->Begin(0, 0);
    EXPECT_FALSE(gun->get_IsBusy());
}

} // namespace
