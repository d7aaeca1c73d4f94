// Transform as a script in a loaded "level0" uses it from its Update in the player loop:
// children, parents, LookAt and Rotate.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripting/VorlaEngine/tests/ProbeScript.h"

// Inside the namespace, Object and GameObject name the managed classes.
namespace VorlaEngine::transform_level_tests {
using EngineApiObjects::Probe;
using EngineApiObjects::Text;
using EngineApiObjects::Thrown;

namespace {

typedef ProbeLevelTest ScriptTransforms;

// Equal rotations up to sign and rounding.
void ExpectSameRotation(Quaternion expected, Quaternion actual)
{
    EXPECT_NEAR(1.0f, std::fabs(Quaternion::Dot(expected, actual)), 1e-5f)
        << expected.x << " " << expected.y << " " << expected.z << " " << expected.w << " / " << actual.x << " "
        << actual.y << " " << actual.z << " " << actual.w;
}

} // namespace

TEST_F(ScriptTransforms, ChildrenAreCountedEnumeratedAndBounded)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        Ref<Transform> transform = probe.get_transform();
        Ref<Transform> a = TarnicNew<GameObject>(Text("A"))->get_transform();
        Ref<Transform> b = TarnicNew<GameObject>(Text("B"))->get_transform();
        a->SetParent(transform);
        b->set_parent(transform);
        ASSERT_EQ(2, transform->get_childCount());
        EXPECT_TRUE(Object::op_Equality(transform->GetChild(1), b));
        EXPECT_TRUE(b->IsChildOf(transform));
        EXPECT_FALSE(transform->IsChildOf(b));
        b->SetAsFirstSibling();
        EXPECT_TRUE(Object::op_Equality(transform->GetChild(0), b));
        const std::string outOfBounds = "VorlaEngine.VorlaException: Transform child out of bounds";
        EXPECT_EQ(outOfBounds, Thrown([&] { transform->GetChild(2); }));
        EXPECT_EQ(outOfBounds, Thrown([&] { transform->GetChild(-1); }));
        EXPECT_EQ("System.NullReferenceException: ", Thrown([&] { transform->IsChildOf(nullptr); }));

        // The count is read at every step: destroying the rest ends the walk early.
        Ref<System::Collections::IEnumerator> children = transform->GetEnumerator();
        int visited = 0;
        while (children->MoveNext()) {
            ++visited;
            Object::DestroyImmediate(static_cast<Transform*>(children->get_Current().Get())->get_gameObject());
            if (transform->get_childCount() != 0)
                Object::DestroyImmediate(transform->GetChild(0)->get_gameObject());
        }
        EXPECT_EQ(1, visited);
    });
}

TEST_F(ScriptTransforms, ADestroyedParentMakesARootAndSetParentKeepsTheWorldPose)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        Ref<Transform> transform = probe.get_transform();
        Ref<Transform> parent = TarnicNew<GameObject>(Text("Parent"))->get_transform();
        parent->set_position(Vector3(0, 5, 0));
        transform->set_position(Vector3(1, 1, 1));
        transform->set_parent(parent);
        EXPECT_TRUE(Object::op_Equality(transform->get_parent(), parent));
        const Vector3 local = transform->get_localPosition();
        EXPECT_FLOAT_EQ(-4.0f, local.y);
        transform->SetParent(nullptr, false);
        EXPECT_FLOAT_EQ(-4.0f, transform->get_position().y) << "the local pose stays";

        Ref<Transform> gone = TarnicNew<GameObject>(Text("Gone"))->get_transform();
        transform->set_parent(parent);
        Object::DestroyImmediate(gone->get_gameObject());
        transform->set_parent(gone);
        EXPECT_TRUE(Object::op_Equality(transform->get_parent(), nullptr));
        Object::DestroyImmediate(parent->get_gameObject());
    });
}

TEST_F(ScriptTransforms, LookAtAndRotate)
{
    LoadProbes();
    InUpdate([&](Probe& probe) {
        Ref<Transform> transform = probe.get_transform();
        transform->set_position(Vector3(1, 2, 3));
        const Quaternion start = Quaternion::Euler(10, 20, 30);
        transform->set_rotation(start);
        transform->LookAt(Vector3(1, 2, 3));
        const Quaternion unchanged = transform->get_rotation();
        EXPECT_EQ(0, std::memcmp(&start, &unchanged, sizeof(start))) << "its own position changes nothing";

        // Along the up vector the look rotation fails; the forward axis still faces the target.
        transform->LookAt(Vector3(1, 7, 3));
        const Vector3 forward = transform->get_forward();
        EXPECT_NEAR(0.0f, forward.x, 1e-5f);
        EXPECT_NEAR(1.0f, forward.y, 1e-5f);
        EXPECT_NEAR(0.0f, forward.z, 1e-5f);

        transform->LookAt(Vector3(4, 2, 3));
        EXPECT_NEAR(1.0f, transform->get_forward().x, 1e-5f);

        const Vector3 euler(15, 40, -25);
        const Quaternion q = Quaternion::Euler(euler);
        transform->set_rotation(start);
        transform->Rotate(euler, kSpaceWorld);
        ExpectSameRotation(Quaternion::op_Multiply(q, start), transform->get_rotation());
        transform->set_localRotation(start);
        transform->Rotate(euler);
        ExpectSameRotation(Quaternion::op_Multiply(start, q), transform->get_localRotation());

        // A quarter turn about the world y axis, however the transform is turned.
        transform->set_rotation(start);
        transform->Rotate(Vector3(0, 1, 0), 90.0f, kSpaceWorld);
        ExpectSameRotation(Quaternion::op_Multiply(Quaternion::Euler(0, 90, 0), start), transform->get_rotation());
    });
}

} // namespace VorlaEngine::transform_level_tests
