// A script in a loaded "level0" calls the math natives from its Update in the player loop
// and moves its transform with the result.
#include <gtest/gtest.h>

#include <cstring>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/foundation/math/Quaternion.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/scripting/testing/LoadedLevelTest.h"
#include "Scripting/VorlaEngine/math/Matrix4x4.h"
#include "Scripting/VorlaEngine/math/Random.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace EngineApiScripts {

using namespace VorlaEngine;

// Each frame: a quarter turn more about y, a TRS point and a random value from a seed of
// the frame number; the transform moves to the turned forward direction.
class Turner : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Turner, VorlaEngine::ScriptBehaviour)
    void Update()
    {
        ++m_Frames;
        const Quaternion turn = Quaternion::Euler(0.0f, 90.0f * static_cast<float>(m_Frames), 0.0f);
        m_Point = Matrix4x4::TRS(Vector3(1, 0, 0), turn, Vector3::get_one()).MultiplyPoint3x4(Vector3(0, 0, 1));
        Random::InitState(m_Frames);
        m_Random = Random::Range(0.0f, 1.0f);
        get_transform()->set_localPosition(turn * Vector3::get_forward());
    }

    int32_t m_Frames;
    float m_Random;
    Vector3 m_Point;
};

} // namespace EngineApiScripts

TARNIC_DEFINE_CLASS(EngineApiScripts::Turner, "EngineApiScripts", "Turner", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, EngineApiScripts::Turner, Update);
    TARNIC_FIELD(b, EngineApiScripts::Turner, m_Frames);
    TARNIC_FIELD(b, EngineApiScripts::Turner, m_Random);
    TARNIC_FIELD(b, EngineApiScripts::Turner, m_Point);
})

namespace {

typedef LoadedLevelTest ScriptMathInLevel;

// The engine's own float from the generator seeded with the seed, as Random.Range (0, 1) draws it.
float EngineRange01(uint32_t seed)
{
    uint32_t s[4] = {seed, 0, 0, 0};
    for (int i = 1; i < 4; ++i)
        s[i] = s[i - 1] * 1812433253u + 1u;
    const uint32_t t = s[0] ^ (s[0] << 11);
    const uint32_t next = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    const float r = static_cast<float>(next & 0x7FFFFFu) * std::bit_cast<float>(0x34000001u);
    return r * 0.0f + (1.0f - r) * 1.0f;
}

} // namespace

TEST_F(ScriptMathInLevel, UpdateCallsNativesAndMovesTheTransform)
{
    const std::vector<::ScriptBehaviour*> loaded =
        LoadLevel({ManagedClassFromNamespaceAndName("EngineApiScripts", "Turner")}, true);
    ASSERT_EQ(1u, loaded.size());
    const int32_t id = loaded[0]->GetInstanceID();
    for (int frame = 1; frame <= 3; ++frame) {
        SCOPED_TRACE(frame);
        Frame();
        ::ScriptBehaviour* behaviour = static_cast<::ScriptBehaviour*>(Object::IDToPointer(id));
        ASSERT_NE(nullptr, behaviour);
        auto* turner = static_cast<EngineApiScripts::Turner*>(behaviour->GetInstance());
        ASSERT_EQ(frame, turner->m_Frames);

        const Quaternionf turn =
            EulerToQuaternion(Vector3f(0.0f, 90.0f * static_cast<float>(frame), 0.0f) * 0.0174532924f, kEulerOrderZXY);
        Matrix4x4f trs;
        trs.SetTRS(Vector3f(1, 0, 0), turn, Vector3f(1, 1, 1));
        const Vector3f point = trs.MultiplyPoint3(Vector3f(0, 0, 1));
        EXPECT_EQ(0, std::memcmp(&point, &turner->m_Point, sizeof(point)));
        EXPECT_EQ(EngineRange01(static_cast<uint32_t>(frame)), turner->m_Random);
        const Vector3f moved = behaviour->GetGameObjectPtr()->GetTransform()->GetLocalPosition();
        const Vector3f expected = RotateVectorByQuat(turn, Vector3f(0, 0, 1));
        EXPECT_EQ(0, std::memcmp(&expected, &moved, sizeof(moved)));
    }
}
