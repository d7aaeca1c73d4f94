// The tree wind, wind zones and Perlin noise: the noise's symmetry, the wind object's
// transitions, strength levels, calm pattern and gusts, and the module run by the player
// loop over the zone list.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "Runtime/foundation/modules/PlayerLoopCallbacks.h"
#include "Runtime/meshes/wind/PerlinNoise.h"
#include "Runtime/meshes/wind/SpeedTreeWind.h"
#include "Runtime/meshes/wind/WindManager.h"
#include "Runtime/meshes/wind/WindZone.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/player/loop/PlayerLoop.h"

namespace {

TEST(PerlinNoise, IsSymmetricZeroAtIntegersAndVaries)
{
    const float points[][2] = {{0.5f, 0.5f}, {1.25f, 3.75f}, {10.1f, 0.3f}, {255.9f, 17.2f}, {1000.5f, 2.25f}};
    float lowest = 1.0f, highest = -1.0f;
    for (const auto& p : points) {
        const float value = PerlinNoise(p[0], p[1]);
        EXPECT_EQ(value, PerlinNoise(-p[0], -p[1])) << p[0] << ", " << p[1];
        EXPECT_LE(std::fabs(value), 1.0f);
        lowest = std::fmin(lowest, value);
        highest = std::fmax(highest, value);
    }
    EXPECT_LT(lowest, highest);
    for (float x : {0.0f, 1.0f, 7.0f, 256.0f, -3.0f})
        EXPECT_EQ(PerlinNoise(x, x + 2.0f), 0.0f) << x;
    // Values with no cell give 0 rather than a conversion of an infinity.
    EXPECT_EQ(PerlinNoise(INFINITY, 0.5f), 0.0f);
    EXPECT_EQ(PerlinNoise(0.5f, NAN), 0.0f);
}

TEST(SpeedTreeWind, DirectionTurnsTakeTheirShareOfTheDirectionDuration)
{
    const struct
    {
        Vector3f current, target, next;
        double end;
    } cases[] = {
        // A reversal takes the whole duration E = 4.
        {{1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, 14.0},
        // Back to the current direction (away from another target) takes E / 2.
        {{1, 0, 0}, {0, 1, 0}, {1, 0, 0}, 12.0},
        // A right angle: halfway between.
        {{1, 0, 0}, {1, 0, 0}, {0, 1, 0}, 13.0},
    };
    for (const auto& c : cases) {
        SpeedTreeWind wind;
        wind.m_DirectionChangeDuration = 4.0f;
        wind.m_Direction = c.current;
        wind.m_TargetDirection = c.target;
        wind.m_LastTime = 10.0;
        wind.SetDirectionAndStrength(c.next, 0.0f);
        EXPECT_DOUBLE_EQ(wind.m_DirectionEnd, c.end);
        EXPECT_EQ(wind.m_DirectionStart, 10.0);
        EXPECT_TRUE(wind.m_PreviousDirection == c.current);
    }

    // Halfway through a right-angle turn the wind blows along the normalised midway vector.
    SpeedTreeWind wind;
    wind.m_DirectionChangeDuration = 4.0f;
    wind.m_Direction = wind.m_TargetDirection = Vector3f(1, 0, 0);
    wind.m_LastTime = 10.0;
    wind.SetDirectionAndStrength(Vector3f(0, 1, 0), 0.0f);
    wind.Advance(true, 11.5);
    EXPECT_NEAR(wind.m_Direction.x, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(wind.m_Direction.y, std::sqrt(0.5f), 1e-6f);
    EXPECT_EQ(wind.m_Direction.z, 0.0f);
    wind.Advance(true, 13.0);
    EXPECT_TRUE(CompareApproximately(wind.m_Direction, Vector3f(0, 1, 0)));
}

TEST(SpeedTreeWind, StrengthPicksTheCurveLevels)
{
    const struct
    {
        float strength;
        int low, high;
        float fraction;
    } cases[] = {{1.0f, 9, 9, 0.0f}, {0.5f, 4, 5, 0.5f}, {0.0f, 0, 1, 0.0f}};
    for (const auto& c : cases) {
        SpeedTreeWind wind;
        // B[i] = i: a curve at index n gives n + the interpolated level.
        for (int i = 0; i < SpeedTreeWind::kParameterCount; ++i)
            wind.m_Parameters[i] = static_cast<float>(i);
        wind.m_PreviousStrength = wind.m_TargetStrength = c.strength;
        wind.Advance(true, 1.0);
        EXPECT_EQ(wind.m_LevelLow, c.low) << c.strength;
        EXPECT_EQ(wind.m_LevelHigh, c.high) << c.strength;
        EXPECT_FLOAT_EQ(wind.m_LevelFraction, c.fraction) << c.strength;
        const float level = c.low * (1.0f - c.fraction) + c.high * c.fraction;
        EXPECT_FLOAT_EQ(wind.GetOutput(kWindGlobal).y, 102.0f + level) << c.strength;
        EXPECT_FLOAT_EQ(wind.GetOutput(kWindVector).w, c.strength);
    }
}

TEST(SpeedTreeWind, ADisabledAdvanceLeavesTheCalmPattern)
{
    SpeedTreeWind wind;
    for (Vector4f& output : wind.m_Outputs)
        output = Vector4f(7, 7, 7, 7);
    wind.Advance(false, 2.0);
    const Vector4f expected[kWindShaderVectorCount] = {
        {1, 0, 0, 0}, // vector
        {0, 0, 1, 1}, // global
        {0, 0, 0, 0}, // branch
        {0, 0, 0, 0}, // branch twitch
        {0, 0, 7, 7}, // branch whip
        {0, 0, 0, 7}, // branch anchor: its length stays
        {0, 0, 0, 7}, // adherences
        {0, 0, 7, 7}, // turbulences
        {0, 0, 1, 7}, // leaf 1 ripple
        {0, 0, 0, 0}, // leaf 1 tumble
        {0, 0, 0, 7}, // leaf 1 twitch
        {0, 0, 1, 7}, // leaf 2 ripple
        {0, 0, 0, 0}, // leaf 2 tumble
        {0, 0, 0, 7}, // leaf 2 twitch
        {0, 0, 0, 1}, // frond ripple
    };
    for (int i = 0; i < kWindShaderVectorCount; ++i) {
        const Vector4f& got = wind.GetOutput(static_cast<WindShaderVector>(i));
        EXPECT_TRUE(got.x == expected[i].x && got.y == expected[i].y && got.z == expected[i].z &&
                    got.w == expected[i].w)
            << "vector " << i << ": " << got.x << " " << got.y << " " << got.z << " " << got.w;
    }
    EXPECT_EQ(wind.m_LastTime, 2.0);
}

TEST(SpeedTreeWind, TheFirstGustDrawsFromTheEnginesXorshift)
{
    GetWindGustRandom().Reset();
    SpeedTreeWind wind;
    wind.m_StrengthChangeDuration = 2.0f;
    wind.m_GustingEnabled = true;
    float* b = wind.m_Parameters;
    b[322] = 200.0f; // gusts start whenever drawn
    b[323] = 0.6f;
    b[324] = 0.2f;
    b[325] = 0.5f;
    b[326] = 1.5f;
    b[327] = 1.0f;
    b[328] = 0.75f;
    wind.m_LastTime = 0.0;
    wind.Advance(true, 1.0);

    // The same draws from a plain xorshift128.
    uint32_t s[4] = {0, 1, 0x6C078966u, 0x714ACB3Fu};
    auto draw = [&] {
        const uint32_t t = s[0] ^ (s[0] << 11);
        s[0] = s[1];
        s[1] = s[2];
        s[2] = s[3];
        s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
        return static_cast<double>(static_cast<float>(s[3] & 0x7FFFFF) * 1.192093e-7f);
    };
    draw(); // the start decision
    const double r2 = draw(), r3 = draw(), r4 = draw(), r5 = draw();
    const double target = std::min(0.6f * r2 + 0.2f * (1.0 - r2), 1.0);
    EXPECT_DOUBLE_EQ(wind.m_GustTarget, target);
    const double span = 2.0 * target + 1.0 * (1.0 - target);
    const double riseEnd = 1.0 + 1.0 * (span * r3 + 2.0 * span * (1.0 - r3));
    EXPECT_DOUBLE_EQ(wind.m_GustRiseEnd, riseEnd);
    const double holdEnd = riseEnd + (0.5f * r4 + 1.5f * (1.0 - r4));
    EXPECT_DOUBLE_EQ(wind.m_GustHoldEnd, holdEnd);
    EXPECT_DOUBLE_EQ(wind.m_GustEnd, holdEnd + 0.75f * (2.0 * span * r5 + 3.0 * span * (1.0 - r5)));
    EXPECT_EQ(wind.m_GustStart, 1.0);
    // At its start the gust is still the previous one.
    EXPECT_FLOAT_EQ(wind.m_Gust, static_cast<float>(target / (1.0 + std::exp(6.0))));
}

TEST(WindManager, ThePlayerLoopAdvancesMarkedWindsFromTheZones)
{
    // The loop's clock: the player loads one with the global managers.
    Object* clock = nullptr;
    if (GetTimeManagerPtr() == nullptr) {
        clock = CreateObjectByClassID(TimeManager::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        SetManagerInContext(ManagerContext::kTimeManager, clock);
        clock->Reset();
        clock->AwakeAfterLoad(0);
    }
    // Each frame of this test runs at a later time.
    auto frame = [] {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PlayerLoop();
    };
    WindManager* manager = GetWindManagerPtr();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(GetPlayerLoopCallbacks().slots[21], nullptr);
    // Over empty lists.
    frame();
    EXPECT_EQ(manager->GetSharedWindCount(), 0u);
    EXPECT_NE(manager->GetWindlessSheetHash(), manager->GetReducedWindlessSheetHash());

    GameObject* holder = CreateGameObjectWithTransform("Zone");
    WindZone zone;
    zone.mode = 0;
    zone.windMain = 2.0f;
    zone.gameObject = holder;
    GetWindZoneList().Add(zone);
    // A spherical zone far away reaches no positioned wind.
    WindZone sphere;
    sphere.mode = 1;
    sphere.radius = 1.0f;
    GetWindZoneList().Add(sphere);
    SpeedTreeWind* shared = manager->AddSharedWind();
    ASSERT_NE(shared, nullptr);
    manager->MarkForUpdate(shared);
    PositionedWind* positioned = manager->AddPositionedWind(Vector3f(0, 0, 50), 1.0f);
    positioned->needsUpdate = true;

    frame();
    EXPECT_TRUE(shared->m_TargetDirection == Vector3f(0, 0, 1));
    EXPECT_EQ(shared->m_TargetStrength, 2.0);
    EXPECT_TRUE(positioned->wind.m_TargetDirection == Vector3f(0, 0, 1));
    EXPECT_EQ(positioned->wind.m_TargetStrength, 2.0);
    EXPECT_GE(shared->m_LastTime, 0.0);

    // Near the sphere, its push is added.
    positioned->position = Vector3f(0, 0, 0.5f);
    positioned->needsUpdate = true;
    frame();
    EXPECT_GT(positioned->wind.m_TargetStrength, 2.0);

    manager->RemovePositionedWind(positioned);
    manager->RemoveSharedWind(shared);
    GetWindZoneList().Remove(zone);
    GetWindZoneList().Remove(sphere);
    EXPECT_TRUE(GetWindZoneList().IsEmpty());
    DestroyObjectImmediate(holder);
    if (clock != nullptr)
        DestroySingleObject(clock);
}

} // namespace
