// The math and random internal calls through the managed API, against the engine's math.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <set>
#include <vector>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/meshes/wind/PerlinNoise.h"
#include "Runtime/scripting/ScriptingRandomState.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/math/Matrix4x4.h"
#include "Scripting/VorlaEngine/math/Random.h"

namespace math_binding_tests {

using namespace VorlaEngine;

namespace {

template <class A, class B> bool SameBits(const A& a, const B& b)
{
    static_assert(sizeof(A) == sizeof(B));
    return std::memcmp(&a, &b, sizeof(A)) == 0;
}

Vector3f Engine(Vector3 v)
{
    return Vector3f(v.x, v.y, v.z);
}
Quaternionf Engine(Quaternion q)
{
    return Quaternionf(q.x, q.y, q.z, q.w);
}

} // namespace

TEST(ManagedMathNatives, RotationsFromAxesAndDirections)
{
    EXPECT_TRUE(SameBits(Quaternion::AngleAxis(90, Vector3(0, 2, 0)), Quaternion::AngleAxis(90, Vector3(0, 1, 0))));
    const Quaternion turn = Quaternion::AngleAxis(90, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), turn.y);
    EXPECT_FLOAT_EQ(std::sqrt(0.5f), turn.w);
    EXPECT_TRUE(SameBits(Quaternion::AngleAxis(90, Vector3::get_zero()), Quaternion(0, 0, 0, 1)));

    const Quaternion inverse = Quaternion::Inverse(Quaternion(0, 0, 0, 2));
    EXPECT_TRUE(SameBits(inverse, Quaternion(-0.0f, -0.0f, -0.0f, 2.0f)));

    {
        LogCapture log;
        EXPECT_TRUE(SameBits(Quaternion::LookRotation(Vector3::get_zero()), Quaternion(0, 0, 0, 1)));
        EXPECT_TRUE(log.Contains("Look rotation viewing vector is zero"));
    }
    {
        // A forward parallel to up turns (0, 0, 1) onto it, without a message.
        LogCapture log;
        const Quaternion up = Quaternion::LookRotation(Vector3(0, 1, 0));
        EXPECT_TRUE(log.messages.empty());
        const Vector3 forward = up * Vector3(0, 0, 1);
        EXPECT_NEAR(1.0f, forward.y, 1e-6f);
        EXPECT_NEAR(0.0f, forward.z, 1e-6f);
    }

    EXPECT_EQ(0.0f, Mathf::LinearToGammaSpace(-0.5f));
    EXPECT_EQ(1.0f, Mathf::LinearToGammaSpace(1.0f));
    EXPECT_EQ(1.0f, Mathf::GammaToLinearSpace(1.0f));
    EXPECT_EQ(std::pow(2.0f, 2.2f), Mathf::GammaToLinearSpace(2.0f));
    EXPECT_EQ(0.01f / 12.92f, Mathf::GammaToLinearSpace(0.01f));
    // The engine's noise mapped into about [0, 1]; integers map 0 to 0.69 / 1.483.
    EXPECT_EQ((PerlinNoise(1.25f, 3.5f) + 0.69f) / 1.483f, Mathf::PerlinNoise(1.25f, 3.5f));
    EXPECT_EQ(0.69f / 1.483f, Mathf::PerlinNoise(2.0f, 5.0f));

    EXPECT_TRUE(SameBits(Matrix4x4::Inverse(Matrix4x4{}), Matrix4x4{}));
}

// The members the engine computes the same way give the same bits as the engine.
TEST(ManagedMathNatives, BitForBitWithTheEngine)
{
    const Vector3 points[] = {{1, 2, 3}, {-0.25f, 7.5f, 1e-3f}, {0, 0, 0}, {1e5f, -3e-4f, 12.125f}};
    const Quaternion rotations[] = {Quaternion::Euler(10, 20, 30), Quaternion::Euler(-75, 190, 5),
                                    Quaternion(0.1f, -0.7f, 0.3f, 0.6f), Quaternion(0, 0, 0, 2)};
    for (const Vector3& a : points) {
        for (const Vector3& b : points) {
            EXPECT_TRUE(SameBits(Vector3::Cross(a, b), Cross(Engine(a), Engine(b))));
            EXPECT_TRUE(SameBits(Vector3::Dot(a, b), Dot(Engine(a), Engine(b))));
            EXPECT_TRUE(SameBits(Vector3::Slerp(a, b, 0.3f), Vector3f::Slerp(Engine(a), Engine(b), 0.3f)));
            EXPECT_TRUE(SameBits(Vector3::SlerpUnclamped(a, b, 1.5f), Vector3f::Slerp(Engine(a), Engine(b), 1.5f)));
            EXPECT_TRUE(SameBits(Vector3::Slerp(a, b, 1.5f), Vector3f::Slerp(Engine(a), Engine(b), 1.0f)));
            EXPECT_TRUE(SameBits(Quaternion::FromToRotation(a, b), Quaternionf::FromToRotation(Engine(a), Engine(b))));
        }
        EXPECT_TRUE(SameBits(Vector3::Magnitude(a), Magnitude(Engine(a))));
        EXPECT_TRUE(SameBits(Quaternion::Internal_FromEulerRad(a), EulerToQuaternion(Engine(a), kEulerOrderZXY)));
    }
    for (const Quaternion& q : rotations) {
        for (const Quaternion& r : rotations) {
            EXPECT_TRUE(SameBits(q * r, Engine(q) * Engine(r)));
            EXPECT_TRUE(SameBits(Quaternion::Dot(q, r), Dot(Engine(q), Engine(r))));
            EXPECT_TRUE(SameBits(Quaternion::Slerp(q, r, 0.4f), Quaternionf::Slerp(Engine(q), Engine(r), 0.4f)));
            EXPECT_TRUE(
                SameBits(Quaternion::SlerpUnclamped(q, r, -0.5f), Quaternionf::Slerp(Engine(q), Engine(r), -0.5f)));
        }
        for (const Vector3& p : points) {
            EXPECT_TRUE(SameBits(q * p, RotateVectorByQuat(Engine(q), Engine(p))));
            Matrix4x4f trs;
            trs.SetTRS(Engine(p), Engine(q), Vector3f(1, 2, 0.5f));
            const Matrix4x4 managed = Matrix4x4::TRS(p, q, Vector3(1, 2, 0.5f));
            EXPECT_TRUE(SameBits(managed, trs));
            for (const Vector3& v : points)
                EXPECT_TRUE(SameBits(managed.MultiplyPoint3x4(v), trs.MultiplyPoint3(Engine(v))));
            Matrix4x4f inverse;
            trs.Invert(inverse);
            EXPECT_TRUE(SameBits(Matrix4x4::Inverse(managed), inverse));
        }
    }
    Matrix4x4f perspective;
    perspective.SetPerspective(60, 1.5f, 0.3f, 1000);
    EXPECT_TRUE(SameBits(Matrix4x4::Perspective(60, 1.5f, 0.3f, 1000), perspective));
}

TEST(ManagedRandom, SeedingRangesAndSequences)
{
    Random::InitState(0);
    const uint32_t* words = GetScriptingRandomState().m_Words;
    EXPECT_EQ(0u, words[0]);
    EXPECT_EQ(1u, words[1]);
    EXPECT_EQ(1812433254u, words[2]);
    EXPECT_EQ(1812433254u * 1812433253u + 1u, words[3]);

    // The same seed gives the same sequence.
    auto draw = [] {
        Random::InitState(42);
        std::vector<float> values;
        for (int i = 0; i < 8; ++i) {
            values.push_back(Random::get_value());
            values.push_back(static_cast<float>(Random::Range(-4, 9)));
            values.push_back(Random::get_onUnitSphere().z);
        }
        return values;
    };
    EXPECT_EQ(draw(), draw());

    ScriptingRandomState before = GetScriptingRandomState();
    EXPECT_EQ(5, Random::RandomRangeInt(5, 5));
    EXPECT_EQ(0, std::memcmp(&before, &GetScriptingRandomState(), sizeof(before)));
    EXPECT_EQ(5.0f, Random::Range(5.0f, 5.0f));
    EXPECT_NE(0, std::memcmp(&before, &GetScriptingRandomState(), sizeof(before)));

    std::set<int32_t> down, up;
    for (int i = 0; i < 400; ++i) {
        down.insert(Random::RandomRangeInt(3, 0));
        up.insert(Random::Range(0, 10));
        EXPECT_EQ(0, Random::RandomRangeInt(0, 1));
        EXPECT_LE(Random::get_insideUnitCircle().get_magnitude(), 1.0f + 1e-6f);
        EXPECT_NEAR(1.0f, Random::get_onUnitSphere().get_magnitude(), 1e-5f);
        EXPECT_LE(Random::get_insideUnitSphere().get_magnitude(), 1.0f + 1e-6f);
    }
    EXPECT_EQ((std::set<int32_t>{1, 2, 3}), down);
    EXPECT_EQ(10u, up.size());
    EXPECT_EQ(0u, up.count(10));

    // Each call draws exactly its values: the disc two, the ball three.
    Random::InitState(7);
    Random::get_insideUnitCircle();
    const float afterTwo = Random::get_value();
    Random::InitState(7);
    Random::get_value();
    Random::get_value();
    EXPECT_EQ(afterTwo, Random::get_value());
    Random::InitState(7);
    Random::get_insideUnitSphere();
    const float afterThree = Random::get_value();
    Random::InitState(7);
    for (int i = 0; i < 3; ++i)
        Random::get_value();
    EXPECT_EQ(afterThree, Random::get_value());
}

} // namespace math_binding_tests
