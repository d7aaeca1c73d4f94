#include <cmath>
#include <cstring>
#include <functional>

#include "Runtime/foundation/math/Matrix3x3.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/transform/tests/TransformTestSupport.h"
#include "Runtime/serialization/cache/MemoryCacheReader.h"
#include "Runtime/serialization/transfer/ObjectTransfer.h"
#include "Runtime/serialization/typetree/TypeTree.h"

namespace {

class TransformTest : public ::testing::Test
{
protected:
    void SetUp() override { TestReceiver::s_Received.clear(); }
    void TearDown() override
    {
        for (Transform* root : m_Roots)
            DestroyTree(root);
    }
    Transform* Root(const char* name, bool active = true)
    {
        Transform* t = NewTransformObject(name, nullptr, active);
        m_Roots.push_back(t);
        return t;
    }
    // A transform whose GameObject records the messages it gets.
    Transform* Listening(const char* name, Transform* parent)
    {
        Transform* t = NewTransformObject(name, parent);
        AddTestComponent<TestReceiver>(t->GetGameObject());
        return t;
    }
    std::vector<Transform*> m_Roots;
};

std::vector<uint32_t> ChangedBits(Transform* t)
{
    std::vector<uint32_t> bits;
    for (const ReceivedMessage& m : TestReceiver::s_Received) {
        Object* receiver = Object::IDToPointer(m.receiverID);
        if (m.message == "OnTransformChanged" && receiver != nullptr &&
            static_cast<Component*>(receiver)->GetGameObjectPtr() == t->GetGameObjectPtr())
            bits.push_back(static_cast<uint32_t>(m.intValue));
    }
    return bits;
}

size_t CountNamed(const char* name, Transform* t)
{
    size_t count = 0;
    for (const ReceivedMessage& m : TestReceiver::s_Received) {
        Object* receiver = Object::IDToPointer(m.receiverID);
        if (m.message == name && receiver != nullptr &&
            static_cast<Component*>(receiver)->GetGameObjectPtr() == t->GetGameObjectPtr())
            ++count;
    }
    return count;
}

// Writes the stored form of a transform as the loader would find it (instance ids as
// references, outside file mode) and reads it into a fresh, unawakened transform.
struct StoredTransform
{
    Quaternionf rotation = Quaternionf(0, 0, 0, 1);
    Vector3f position;
    Vector3f scale = Vector3f(1, 1, 1);
    std::vector<int32_t> children;
    int32_t father = 0;
};

void PutBytes(dynamic_array<uint8_t>& data, const void* bytes, size_t size)
{
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < size; ++i)
        data.push_back(p[i]);
}

void PutReference(dynamic_array<uint8_t>& data, int32_t id)
{
    const int64_t pathID = 0;
    PutBytes(data, &id, 4);
    PutBytes(data, &pathID, 8);
}

void LoadInto(Transform& transform, const StoredTransform& stored)
{
    dynamic_array<uint8_t> data(kMemLabelTempAlloc);
    PutReference(data, 0);
    PutBytes(data, &stored.rotation, 16);
    PutBytes(data, &stored.position, 12);
    PutBytes(data, &stored.scale, 12);
    const int32_t count = static_cast<int32_t>(stored.children.size());
    PutBytes(data, &count, 4);
    for (int32_t id : stored.children)
        PutReference(data, id);
    PutReference(data, stored.father);
    MemoryCacheReader source(data);
    StreamReadTransfer transfer(0, kMemLabelTempAlloc);
    transfer.GetCacheReader().InitRead(source, 0, data.size());
    transform.Transfer(transfer);
    transfer.GetCacheReader().EndRead();
}

} // namespace

TEST(TransformScaleKind, KindsOfLocalScales)
{
    struct Case
    {
        Vector3f scale;
        uint32_t kind;
    };
    const Case cases[] = {{{1, 1, 1}, 0},        {{2, 2, 2}, 1},     {{1, 2, 1}, 2},
                          {{-1, 1, 1}, 6},       {{-1, -1, 1}, 2},   {{-2, -2, -2}, 6},
                          {{1.00005f, 1, 1}, 0}, {{-0.0f, 1, 1}, 6}, {{0.5f, 0.5f, 0.5f}, 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ComputeScaleKind(c.scale), c.kind) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
}

TEST_F(TransformTest, MirroringParentsCombineByParity)
{
    Transform* parent = Root("Mirror");
    Transform* child = NewTransformObject("Child", parent);
    parent->SetLocalScale(Vector3f(-1, 1, 1));
    child->SetLocalScale(Vector3f(1, 1, -1));
    EXPECT_EQ(parent->GetWorldScaleKind(), 6u);
    EXPECT_EQ(child->GetWorldScaleKind(), 2u);

    child->SetLocalScale(Vector3f(1, 1, 1));
    const Quaternionf q = NormalizeRotationForWrite(Quaternionf(0.1f, 0.2f, 0.3f, 0.9f));
    const Quaternionf p = NormalizeRotationForWrite(Quaternionf(0.0f, 0.5f, 0.0f, 0.8f));
    parent->SetLocalRotation(p);
    child->SetLocalRotation(q);
    const Quaternionf expected = p * Quaternionf(q.x, -q.y, -q.z, q.w);
    const Quaternionf world = child->GetRotation();
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(world[i], expected[i], 1e-6f);
}

TEST_F(TransformTest, WritesNormaliseRotationsAndSkipUnchangedValues)
{
    Transform* root = Root("Values");
    Transform* child = Listening("Child", root);
    root->SetLocalRotation(Quaternionf(0, 0, 0, 0));
    EXPECT_EQ(root->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    root->SetLocalRotation(Quaternionf(0, 0, 0, 2));
    EXPECT_EQ(root->GetLocalRotation(), Quaternionf(0, 0, 0, 1));

    TransformHierarchy& h = *root->hierarchy;
    root->SetLocalPosition(Vector3f(1, 2, 3));
    ClearChangedFlag(h, 0);
    ClearChangedFlag(h, child->nodeIndex);
    TestReceiver::s_Received.clear();
    root->SetLocalPosition(Vector3f(1, 2, 3));
    EXPECT_TRUE(TestReceiver::s_Received.empty());
    EXPECT_EQ(h.changedFlags[0], 0);
    root->SetLocalPosition(Vector3f(1, 2, 4));
    EXPECT_EQ(h.changedFlags[0], 1);
    EXPECT_EQ(h.changedFlags[child->nodeIndex], 1);
    EXPECT_EQ(ChangedBits(child), std::vector<uint32_t>{0x11});
}

TEST_F(TransformTest, DegenerateScalesInMatricesAndInversePoints)
{
    Transform* root = Root("Flat");
    Transform* child = NewTransformObject("Child", root);
    root->SetLocalScale(Vector3f(0, 2, 2));
    root->SetLocalPosition(Vector3f(1, 0, 0));
    const Matrix4x4f worldToLocal = root->GetWorldToLocalMatrix();
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(worldToLocal.Get(r, c), r == c ? 1.0f : 0.0f);
    // The x offset is not divided by the zero scale; y is halved.
    ExpectNear(child->InverseTransformPoint(Vector3f(4, 6, 0)), Vector3f(3, 3, 0), 1e-6f);
}

// The world walks give exactly the bits of the scalar formula p = P + R(Q)(S * p), up a
// chain of 8 with mirrored, non-uniform scales and rotations that are not normalised.
TEST_F(TransformTest, WorldWalksGiveTheBitsOfTheScalarFormula)
{
    std::vector<Transform*> chain{Root("Chain")};
    for (int i = 1; i < 8; ++i)
        chain.push_back(NewTransformObject("Link", chain.back()));
    uint32_t seed = 12345u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * 4.0f - 2.0f;
    };
    for (int round = 0; round < 20; ++round) {
        for (Transform* t : chain) {
            t->SetLocalTRS(Vector3f(next(), next(), next()), Quaternionf(next(), next(), next(), next()),
                           Vector3f(next(), next(), next()));
            // A rotation as stored by a load, not normalised.
            t->hierarchy->localRotations[t->nodeIndex].rotation = Quaternionf(next(), next(), next(), next());
        }
        const Vector3f point(next(), next(), next());
        for (Transform* t : chain) {
            Vector3f expected = t->GetLocalPosition();
            Vector3f expectedPoint = point;
            for (const Transform* k = t; k != nullptr; k = k->GetParent()) {
                const Vector3f scale = k->GetLocalScale();
                const Quaternionf rotation = k->GetLocalRotation();
                if (k != t)
                    expected = k->GetLocalPosition() + RotateVectorByQuat(rotation, Scale(scale, expected));
                expectedPoint = k->GetLocalPosition() + RotateVectorByQuat(rotation, Scale(scale, expectedPoint));
            }
            Vector3f position;
            Quaternionf rotation;
            t->GetPositionAndRotation(position, rotation);
            for (const Vector3f& actual : {t->GetPosition(), position}) {
                EXPECT_EQ(actual.x, expected.x);
                EXPECT_EQ(actual.y, expected.y);
                EXPECT_EQ(actual.z, expected.z);
            }
            const Vector3f transformed = t->TransformPoint(point);
            EXPECT_EQ(transformed.x, expectedPoint.x);
            EXPECT_EQ(transformed.y, expectedPoint.y);
            EXPECT_EQ(transformed.z, expectedPoint.z);
            const Quaternionf worldRotation = t->GetRotation();
            EXPECT_TRUE(rotation == worldRotation);
        }
    }
}

// Every transform's position as kept (GetPosition) against the walk of the same formula
// (GetPositionAndRotation walks every time), bit for bit, read in the given order.
void ExpectKeptPositionsAreWalked(const std::vector<Transform*>& order)
{
    for (Transform* t : order) {
        Vector3f walked;
        Quaternionf rotation;
        t->GetPositionAndRotation(walked, rotation);
        const Vector3f kept = t->GetPosition();
        EXPECT_EQ(std::memcmp(&kept, &walked, sizeof(Vector3f)), 0)
            << t->GetGameObject().GetName() << ": " << kept.x << " " << kept.y << " " << kept.z << " walked "
            << walked.x << " " << walked.y << " " << walked.z;
    }
}

// Kept world positions are let go by every kind of write: local and world setters, the
// no-notify ones, re-parenting with and without the world pose, destruction and the reuse
// of freed slots (which keep stale parent indices), in a tree with a wide row of siblings
// and a subtree larger than one subtree walk; each read in tree order, reversed and
// strided, so that sibling walks and subtree walks both fill what is kept.
TEST_F(TransformTest, KeptWorldPositionsFollowEveryWrite)
{
    uint32_t seed = 777u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * 4.0f - 2.0f;
    };
    auto randomize = [&](Transform* t) {
        t->SetLocalTRS(Vector3f(next(), next(), next()),
                       NormalizeRotationForWrite(Quaternionf(next(), next(), next(), next())),
                       Vector3f(next(), next(), next()));
    };
    Transform* root = Root("Kept");
    Transform* row = NewTransformObject("Row", root);
    for (int i = 0; i < 11; ++i)
        NewTransformObject("Leaf", row);
    Transform* big = NewTransformObject("Big", root);
    for (int i = 0; i < 6; ++i) {
        Transform* branch = NewTransformObject("Branch", big);
        for (int j = 0; j < 5; ++j) {
            Transform* twig = NewTransformObject("Twig", branch);
            for (int k = 0; k < 4; ++k)
                NewTransformObject("Bud", twig);
        }
    }
    Transform* other = Root("Other");
    NewTransformObject("OtherChild", other);

    std::vector<Transform*> nodes;
    CollectDepthFirst(*root, nodes);
    ASSERT_GT(nodes.size(), 128u);
    for (Transform* t : nodes)
        randomize(t);
    std::vector<Transform*> extraRoots{other};
    auto checkAll = [&] {
        std::vector<Transform*> all;
        CollectDepthFirst(*root, all);
        for (Transform* extra : extraRoots)
            CollectDepthFirst(*extra, all);
        ExpectKeptPositionsAreWalked(all);
        ExpectKeptPositionsAreWalked(std::vector<Transform*>(all.rbegin(), all.rend()));
        std::vector<Transform*> strided;
        for (size_t start = 0; start < 7; ++start)
            for (size_t i = start; i < all.size(); i += 7)
                strided.push_back(all[i]);
        ExpectKeptPositionsAreWalked(strided);
    };
    checkAll();

    Transform* twig = big->GetChild(2)->GetChild(3);
    const std::vector<std::function<void()>> writes = {
        [&] { row->GetChild(4)->SetLocalPosition(Vector3f(next(), next(), next())); },
        [&] { big->SetLocalRotation(Quaternionf(next(), next(), next(), next())); },
        [&] { twig->SetLocalScale(Vector3f(next(), next(), next())); },
        [&] { root->SetLocalPositionNoNotify(Vector3f(next(), next(), next())); },
        [&] { twig->SetLocalRotationNoNotify(Quaternionf(next(), next(), next(), next())); },
        [&] { big->GetChild(0)->SetLocalScaleNoNotify(Vector3f(next(), next(), next())); },
        [&] { twig->GetChild(1)->SetPosition(Vector3f(next(), next(), next())); },
        [&] { row->SetRotation(NormalizeRotationForWrite(Quaternionf(next(), next(), next(), next()))); },
        [&] { big->SetPositionAndRotationNoNotify(Vector3f(next(), next(), next()), Quaternionf(0, 0, 0, 1)); },
        [&] { twig->RotateAroundInternal(Vector3f(next(), next(), next()), next()); },
        [&] { randomize(big->GetChild(5)); },
        [&] { ASSERT_TRUE(twig->SetParent(row, true)); },
        [&] { ASSERT_TRUE(row->GetChild(1)->SetParent(big->GetChild(3), false)); },
        [&] { ASSERT_TRUE(big->GetChild(1)->SetParent(other, false)); },
        [&] {
            Transform* moved = row->GetChild(0);
            ASSERT_TRUE(moved->SetParent(nullptr, false));
            m_Roots.push_back(moved);
            extraRoots.push_back(moved);
        },
        [&] { DestroyTree(big->GetChild(0)); },
        [&] {
            // New nodes take the freed slots.
            Transform* reused = NewTransformObject("Reused", big->GetChild(0));
            randomize(reused);
            NewTransformObject("Reused", reused);
        },
        [&] { row->GetChild(2)->SetSiblingIndex(0); },
    };
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        writes[i]();
        checkAll();
    }
}

// Walks of many positions below a long chain of ancestors: the chain's values are applied
// to whole registers of points several nodes at a time, in pieces for a chain longer than
// one piece. Every kept position still has the bits of its own walk, with scales of either
// sign and rotations as a load stores them (not normalised), read in orders that fill them
// by sibling walks and by subtree walks of every size.
TEST_F(TransformTest, KeptPositionsBelowALongChainAreWalked)
{
    uint32_t seed = 4242u;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 8) / 16777216.0f * 4.0f - 2.0f;
    };
    std::vector<Transform*> chain{Root("Deep")};
    for (int i = 1; i < 21; ++i)
        chain.push_back(NewTransformObject("Link", chain.back()));
    for (int i = 0; i < 7; ++i) {
        Transform* branch = NewTransformObject("Branch", chain.back());
        for (int j = 0; j < 5; ++j) {
            Transform* twig = NewTransformObject("Twig", branch);
            for (int k = 0; k < 4; ++k)
                NewTransformObject("Bud", twig);
        }
    }
    std::vector<Transform*> all;
    CollectDepthFirst(*chain.front(), all);
    ASSERT_GT(all.size() - chain.size(), 128u);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        for (Transform* t : all) {
            t->SetLocalTRS(Vector3f(next(), next(), next()), Quaternionf(0, 0, 0, 1), Vector3f(next(), next(), next()));
            t->hierarchy->localRotations[t->nodeIndex].rotation = Quaternionf(next(), next(), next(), next());
        }
        // Each order starts after a write, so that every one fills the kept positions anew.
        chain.front()->SetLocalPosition(Vector3f(next(), next(), next()));
        ExpectKeptPositionsAreWalked(all);
        chain[round * 7]->SetLocalScale(Vector3f(next(), next(), next()));
        ExpectKeptPositionsAreWalked(std::vector<Transform*>(all.rbegin(), all.rend()));
        chain.back()->SetLocalPosition(Vector3f(next(), next(), next()));
        std::vector<Transform*> strided;
        for (size_t start = 0; start < 5; ++start)
            for (size_t i = start; i < all.size(); i += 5)
                strided.push_back(all[i]);
        ExpectKeptPositionsAreWalked(strided);
    }
}

// The stamp that tells kept positions from stale ones runs over: every kept position is
// let go then, so none from before counts as current again.
TEST_F(TransformTest, KeptWorldPositionsSurviveTheStampRunningOver)
{
    Transform* root = Root("Stamp");
    Transform* child = NewTransformObject("Child", root);
    Transform* grandchild = NewTransformObject("Grandchild", child);
    root->SetLocalPosition(Vector3f(1, 2, 3));
    child->SetLocalPosition(Vector3f(4, 5, 6));
    grandchild->SetLocalPosition(Vector3f(7, 8, 9));
    TransformHierarchy& h = *root->hierarchy;
    // Kept at the last stamp before the run-over, then read again after it.
    GetSummary(h).worldStamp = 0xFFFFFFFFu;
    EXPECT_EQ(grandchild->GetPosition(), Vector3f(12, 15, 18));
    child->SetLocalPosition(Vector3f(0, 0, 0));
    EXPECT_EQ(GetSummary(h).worldStamp, 1u);
    for (uint32_t i = 0; i < h.capacity; ++i)
        EXPECT_EQ(h.worldPositions[i].stamp, 0u);
    EXPECT_EQ(grandchild->GetPosition(), Vector3f(8, 10, 12));
    EXPECT_EQ(child->GetPosition(), Vector3f(1, 2, 3));
}

TEST_F(TransformTest, MatricesPointsAndDirectionsAgree)
{
    Transform* root = Root("M");
    Transform* child = NewTransformObject("Child", root);
    root->SetLocalTRS(Vector3f(1, 2, 3), NormalizeRotationForWrite(Quaternionf(0.3f, 0.1f, 0.2f, 0.9f)),
                      Vector3f(2, 3, -1));
    child->SetLocalTRS(Vector3f(-1, 0.5f, 2), NormalizeRotationForWrite(Quaternionf(-0.2f, 0.4f, 0.1f, 0.8f)),
                       Vector3f(1.5f, 1.5f, 1.5f));
    const Vector3f point(0.3f, -0.7f, 1.1f);
    const Matrix4x4f localToWorld = child->GetLocalToWorldMatrix();
    ExpectNear(localToWorld.MultiplyPoint3(point), child->TransformPoint(point), 1e-4f);
    ExpectNear(child->GetWorldToLocalMatrix().MultiplyPoint3(child->TransformPoint(point)), point, 1e-4f);
    ExpectNear(child->InverseTransformPoint(child->TransformPoint(point)), point, 1e-4f);
    ExpectNear(child->GetPosition(), ReferenceWorldPosition(*child), 1e-4f);

    // Directions ignore scale magnitudes but follow the parent's mirroring.
    const Vector3f direction = child->TransformDirection(Vector3f(0, 0, 1));
    Vector3f expected = RotateVectorByQuat(child->GetLocalRotation(), Vector3f(0, 0, 1));
    expected.z = -expected.z;
    ExpectNear(direction, RotateVectorByQuat(root->GetLocalRotation(), expected), 1e-5f);

    Transform* spinner = Root("Spin");
    spinner->RotateAroundInternal(Vector3f(0, 2, 0), static_cast<float>(M_PI / 2));
    ExpectNear(spinner->TransformDirection(Vector3f(1, 0, 0)), Vector3f(0, 0, -1), 1e-6f);
}

TEST_F(TransformTest, RefusedAndUnchangedReparentingSendNothing)
{
    Transform* root = Root("Root");
    Transform* child = Listening("Child", root);
    Transform* grandchild = Listening("Grandchild", child);
    TestReceiver::s_Received.clear();
    EXPECT_TRUE(child->SetParent(root));
    EXPECT_FALSE(child->SetParent(child));
    EXPECT_FALSE(child->SetParent(grandchild));
    EXPECT_TRUE(TestReceiver::s_Received.empty());
    EXPECT_EQ(grandchild->GetParent(), child);
    ExpectConsistentTree(*root);
}

TEST_F(TransformTest, ReparentingNotifiesInOrder)
{
    Transform* oldParent = Listening("Old", nullptr);
    m_Roots.push_back(oldParent);
    Transform* newParent = Listening("New", nullptr);
    m_Roots.push_back(newParent);
    Transform* moved = Listening("Moved", oldParent);
    Transform* below = Listening("Below", moved);
    TestReceiver::s_Received.clear();
    ASSERT_TRUE(moved->SetParent(newParent, true));

    std::vector<std::string> order;
    for (const ReceivedMessage& m : TestReceiver::s_Received)
        order.push_back(m.message);
    const std::vector<std::string> expected = {"OnBeforeTransformParentChanged",
                                               "OnBeforeTransformParentChanged",
                                               "OnTransformChanged",
                                               "OnTransformChanged",
                                               "OnTransformParentChanged",
                                               "OnTransformParentChanged",
                                               "OnTransformChildrenChanged",
                                               "OnTransformChildrenChanged"};
    EXPECT_EQ(order, expected);
    EXPECT_EQ(ChangedBits(moved), std::vector<uint32_t>{0x8B});
    EXPECT_EQ(ChangedBits(below), std::vector<uint32_t>{0x9B});
    EXPECT_EQ(CountNamed("OnTransformChildrenChanged", oldParent), 1u);
    EXPECT_EQ(CountNamed("OnTransformChildrenChanged", newParent), 1u);
    ExpectConsistentTree(*oldParent);
    ExpectConsistentTree(*newParent);
}

TEST_F(TransformTest, RootJoiningATreeUsesFreeSlotsInFreeListOrder)
{
    Transform* target = Root("Target");
    Transform* first = NewTransformObject("A", target);
    NewTransformObject("B", target);
    Transform* gone = NewTransformObject("C", first);
    NewTransformObject("D", target);
    // Freeing C leaves its slot in front of the never-used ones.
    DestroyTree(gone);
    const TransformHierarchy& h = *target->hierarchy;
    std::vector<int32_t> freeSlots;
    for (int32_t f = h.firstFree; f != -1; f = h.nextIndices[f])
        freeSlots.push_back(f);
    const int32_t previousLast = target->GetLastDescendantNodeIndex();

    Transform* moved = NewTransformObject("Moved");
    NewTransformObject("MovedChild", moved);
    ASSERT_GE(freeSlots.size(), 2u);
    ASSERT_NE(freeSlots[1], freeSlots[0] + 1);
    ASSERT_TRUE(moved->SetParent(target, false));
    EXPECT_EQ(moved->hierarchy, target->hierarchy);
    EXPECT_EQ(moved->nodeIndex, freeSlots[0]);
    EXPECT_EQ(moved->GetChild(0)->nodeIndex, freeSlots[1]);
    EXPECT_EQ(h.nextIndices[previousLast], moved->nodeIndex);
    ExpectConsistentTree(*target);
}

TEST_F(TransformTest, ChildBecomingRootGetsAnExactHierarchy)
{
    Transform* root = Root("Root");
    Transform* child = NewTransformObject("Child", root);
    NewTransformObject("G1", child);
    NewTransformObject("G2", child);
    ASSERT_TRUE(child->SetParent(nullptr, false));
    m_Roots.push_back(child);
    EXPECT_EQ(child->hierarchy->capacity, 3u);
    EXPECT_EQ(child->nodeIndex, 0);
    EXPECT_EQ(child->GetChild(0)->nodeIndex, 1);
    EXPECT_EQ(child->GetChild(1)->nodeIndex, 2);
    ExpectConsistentTree(*child);
    ExpectConsistentTree(*root);
}

TEST_F(TransformTest, GrowthDoublesTheNeededCapacity)
{
    Transform* root = Root("Small");
    EXPECT_EQ(root->hierarchy->capacity, 1u);
    Transform* subtree = NewTransformObject("Sub");
    NewTransformObject("S1", subtree);
    NewTransformObject("S2", subtree);
    ASSERT_TRUE(root->SetParent(nullptr));
    ASSERT_TRUE(subtree->SetParent(root, false));
    EXPECT_EQ(root->hierarchy->capacity, 2u * (1u + 3u));
    ExpectConsistentTree(*root);
}

TEST_F(TransformTest, SiblingIndexEdges)
{
    Transform* father = Listening("Father", nullptr);
    m_Roots.push_back(father);
    Transform* a = NewTransformObject("A", father);
    Transform* b = NewTransformObject("B", father);
    Transform* c = NewTransformObject("C", father);
    TestReceiver::s_Received.clear();
    a->SetSiblingIndex(0, true);
    EXPECT_TRUE(TestReceiver::s_Received.empty());
    a->SetSiblingIndex(17, true);
    EXPECT_EQ(father->GetChild(2), a);
    EXPECT_EQ(CountNamed("OnTransformChildrenChanged", father), 1u);
    c->SetSiblingIndex(0, true);
    const std::vector<Transform*> expected = {c, b, a};
    EXPECT_EQ(std::vector<Transform*>(father->GetChildren().begin(), father->GetChildren().end()), expected);
    ExpectConsistentTree(*father);
}

TEST_F(TransformTest, DispatchReachesEveryInterestedNodeOfLargeSubtrees)
{
    for (int size : {10, 200}) {
        TestReceiver::s_Received.clear();
        Transform* root = Listening("Big", nullptr);
        m_Roots.push_back(root);
        std::vector<Transform*> nodes;
        for (int i = 1; i < size; ++i)
            nodes.push_back(Listening("N", nodes.empty() || i % 3 == 0 ? root : nodes.back()));
        // Twice: bits the first dispatch left behind would show in the second.
        for (int round = 1; round <= 2; ++round) {
            TestReceiver::s_Received.clear();
            root->SetLocalPosition(Vector3f(0, static_cast<float>(round), 0));
            ASSERT_EQ(ReceivedNamed("OnTransformChanged").size(), static_cast<size_t>(size));
            EXPECT_EQ(ChangedBits(root), std::vector<uint32_t>{0x01});
            for (Transform* node : nodes)
                EXPECT_EQ(ChangedBits(node), std::vector<uint32_t>{0x11});
        }
    }
}

TEST_F(TransformTest, FlushDispatchesWhatNoNotifySettersRecorded)
{
    Transform* root = Listening("Root", nullptr);
    m_Roots.push_back(root);
    Transform* child = Listening("Child", root);
    Transform* grandchild = Listening("Grandchild", child);
    TestReceiver::s_Received.clear();
    child->SetLocalPositionNoNotify(Vector3f(1, 0, 0));
    EXPECT_TRUE(TestReceiver::s_Received.empty());
    root->FlushPendingChanges();
    EXPECT_TRUE(ChangedBits(root).empty());
    EXPECT_EQ(ChangedBits(child), std::vector<uint32_t>{0x01});
    EXPECT_EQ(ChangedBits(grandchild), std::vector<uint32_t>{0x11});
    TestReceiver::s_Received.clear();
    root->FlushPendingChanges();
    EXPECT_TRUE(TestReceiver::s_Received.empty());
}

// A dispatch over descendants that hold bits of their own (recorded by the no-notify
// setters) spreads them below those descendants only; large enough that the lists spill.
TEST_F(TransformTest, DispatchSpreadsDescendantsOwnPendingBits)
{
    Transform* root = Listening("Root", nullptr);
    m_Roots.push_back(root);
    Transform* child = Listening("Child", root);
    Transform* grandchild = Listening("Grandchild", child);
    Transform* other = Listening("Other", root);
    std::vector<Transform*> leaves;
    for (int i = 0; i < 200; ++i)
        leaves.push_back(Listening("Leaf", i % 2 == 0 ? other : grandchild));
    TransformHierarchy& h = *root->hierarchy;
    for (uint32_t i = 0; i < h.capacity; ++i)
        ClearChangedFlag(h, static_cast<int32_t>(i));
    TestReceiver::s_Received.clear();
    child->SetLocalScaleNoNotify(Vector3f(2, 2, 2));
    root->SetLocalPosition(Vector3f(0, 1, 0));
    EXPECT_EQ(ChangedBits(root), std::vector<uint32_t>{0x01});
    EXPECT_EQ(ChangedBits(child), std::vector<uint32_t>{0x09});
    EXPECT_EQ(ChangedBits(grandchild), std::vector<uint32_t>{0x19});
    EXPECT_EQ(ChangedBits(other), std::vector<uint32_t>{0x11});
    for (size_t i = 0; i < leaves.size(); ++i)
        EXPECT_EQ(ChangedBits(leaves[i]), std::vector<uint32_t>{i % 2 == 0 ? 0x11u : 0x19u});
    EXPECT_EQ(ReceivedNamed("OnTransformChanged").size(), leaves.size() + 4);
    for (Transform* t : {root, child, grandchild, other, leaves.front(), leaves.back()}) {
        EXPECT_EQ(h.changedFlags[t->nodeIndex], 1);
        EXPECT_EQ(h.pendingChanges[t->nodeIndex], 0);
    }
    // Nothing is left behind for the next dispatch.
    TestReceiver::s_Received.clear();
    root->SetLocalPosition(Vector3f(0, 2, 0));
    EXPECT_EQ(ChangedBits(child), std::vector<uint32_t>{0x11});
    EXPECT_EQ(ChangedBits(leaves[1]), std::vector<uint32_t>{0x11});
    EXPECT_EQ(ReceivedNamed("OnTransformChanged").size(), leaves.size() + 4);
}

// In a tree where no node listens, a change still sets every changed flag it reaches and
// clears the bits the no-notify setters recorded, after flags were cleared and bits added
// since the last change; a listener added later gets exactly the bits of its change.
TEST_F(TransformTest, ChangesInATreeWithoutListenersKeepFlagsAndBitsExact)
{
    Transform* root = Root("Quiet");
    std::vector<Transform*> nodes{root};
    for (int i = 1; i < 40; ++i)
        nodes.push_back(NewTransformObject("N", nodes[(i - 1) / 3]));
    Transform* deep = nodes.back();
    Transform* middle = nodes[3]; // an ancestor of deep
    Transform* aside = nodes[4];  // not one
    TransformHierarchy& h = *root->hierarchy;
    auto expectAllChanged = [&] {
        for (Transform* t : nodes)
            EXPECT_EQ(h.changedFlags[t->nodeIndex], 1);
    };
    root->SetLocalPosition(Vector3f(1, 0, 0));
    expectAllChanged();

    ClearChangedFlag(h, deep->nodeIndex);
    ClearChangedFlag(h, aside->nodeIndex);
    root->SetLocalPosition(Vector3f(2, 0, 0));
    expectAllChanged();
    ClearChangedFlag(h, deep->nodeIndex);
    deep->SetLocalPosition(Vector3f(0, 0, 5));
    expectAllChanged();
    ClearChangedFlag(h, deep->nodeIndex);
    middle->SetLocalScaleNoNotify(Vector3f(2, 2, 2));
    expectAllChanged();

    for (Transform* noted : {middle, deep}) {
        noted->SetLocalPositionNoNotify(Vector3f(0, 1, 0));
        EXPECT_NE(h.pendingChanges[noted->nodeIndex], 0);
        root->SetLocalPosition(root->GetLocalPosition() + Vector3f(1, 0, 0));
        for (Transform* t : nodes)
            EXPECT_EQ(h.pendingChanges[t->nodeIndex], 0);
    }

    AddTestComponent<TestReceiver>(deep->GetGameObject());
    TestReceiver::s_Received.clear();
    root->SetLocalPosition(Vector3f(0, 0, 0));
    EXPECT_EQ(ChangedBits(deep), std::vector<uint32_t>{0x11});
    EXPECT_EQ(ReceivedNamed("OnTransformChanged").size(), 1u);
    TestReceiver::s_Received.clear();
    aside->SetLocalPosition(Vector3f(0, 0, 1));
    EXPECT_TRUE(ReceivedNamed("OnTransformChanged").empty());
    middle->SetLocalPosition(Vector3f(0, 0, 1));
    EXPECT_EQ(ChangedBits(deep), std::vector<uint32_t>{0x11});
}

TEST_F(TransformTest, LoadedValuesAndLinksAreRepaired)
{
    Transform* father = NewObject<Transform>();
    Transform* a = NewObject<Transform>();
    Transform* b = NewObject<Transform>();
    StoredTransform stored;
    stored.rotation = Quaternionf(0, 0, 0, 0);
    stored.position = Vector3f(std::nanf(""), 2, INFINITY);
    stored.children = {a->GetInstanceID(), b->GetInstanceID(), a->GetInstanceID()};
    LoadInto(*father, stored);
    StoredTransform childForm;
    childForm.rotation = Quaternionf(0, 0, 0, 2);
    childForm.father = father->GetInstanceID();
    LoadInto(*a, childForm);
    LoadInto(*b, childForm);

    LogCapture log;
    father->CheckConsistency();
    a->CheckConsistency();
    ASSERT_EQ(log.messages.size(), 1u);
    EXPECT_EQ(log.messages[0],
              "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from "
              "parent");
    ASSERT_EQ(father->GetChildCount(), 2u);
    EXPECT_EQ(father->GetChild(0), a);
    EXPECT_EQ(father->GetChild(1), b);
    EXPECT_EQ(father->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(a->GetLocalRotation(), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(father->GetLocalPosition(), Vector3f(0, 2, 0));

    b->AwakeAfterLoad(3);
    EXPECT_EQ(father->hierarchy, b->hierarchy);
    ExpectConsistentTree(*father);
    for (Transform* t : {a, b, father})
        DestroySingleObject(t);
}

TEST_F(TransformTest, LoadedParentCycleIsCutOnceAndTerminates)
{
    Transform* x = NewObject<Transform>();
    Transform* y = NewObject<Transform>();
    StoredTransform xForm;
    xForm.father = y->GetInstanceID();
    xForm.children = {y->GetInstanceID()};
    StoredTransform yForm;
    yForm.father = x->GetInstanceID();
    yForm.children = {x->GetInstanceID()};
    LoadInto(*x, xForm);
    LoadInto(*y, yForm);
    LogCapture log;
    x->AwakeAfterLoad(3);
    EXPECT_EQ(log.messages.size(), 1u);
    Transform* root = x->GetParent() == nullptr ? x : y;
    ExpectConsistentTree(*root);
    EXPECT_EQ(root->hierarchy->subtreeSizes[0], 2u);
    DestroySingleObject(root == x ? y : x);
    DestroySingleObject(root);
}

TEST_F(TransformTest, WholeObjectCopiesLeaveTheLinksOut)
{
    Transform* root = Root("Copy");
    NewTransformObject("Child", root);
    root->SetLocalPosition(Vector3f(4, 5, 6));
    for (int32_t flags : {0, static_cast<int32_t>(kTransferWholeObjectCopy)}) {
        dynamic_array<uint8_t> data(kMemLabelTempAlloc);
        MemoryCacheWriter sink(data);
        StreamWriteTransfer writer(flags);
        writer.GetCacheWriter().InitWrite(sink);
        root->Transfer(writer);
        writer.GetCacheWriter().CompleteWriting();
        EXPECT_EQ(data.size(), flags == 0 ? 12u + 40u + 4u + 12u + 12u : 40u);
        float position[3];
        std::memcpy(position, data.data() + (flags == 0 ? 12 + 16 : 16), sizeof(position));
        EXPECT_EQ(position[2], 6.0f);

        TypeTree tree(kMemLabelTempAlloc);
        TypeTreeGenerator generator(flags, tree, root, 0);
        root->Transfer(generator);
        std::vector<std::string> names;
        for (TypeTreeIterator field = tree.Root().FirstChild(); !field.IsNull(); field = field.Next())
            names.push_back(field.Name());
        const std::vector<std::string> all = {"m_GameObject", "m_LocalRotation", "m_LocalPosition",
                                              "m_LocalScale", "m_Children",      "m_Father"};
        const std::vector<std::string> copied = {"m_LocalRotation", "m_LocalPosition", "m_LocalScale"};
        EXPECT_EQ(names, flags == 0 ? all : copied);
    }
}

TEST_F(TransformTest, PathLookups)
{
    Transform* root = Root("Root");
    Transform* child = NewTransformObject("Child", root);
    Transform* grandchild = NewTransformObject("Grandchild", child);
    grandchild->GetGameObject().SetSelfActiveFlag(false);
    grandchild->GetGameObject().activeCache = GameObject::kActiveCacheUnknown;
    grandchild->GetGameObject().UpdateActiveListMembership();

    EXPECT_EQ(FindGameObjectByPath("Root/Child/Grandchild"), grandchild);
    EXPECT_EQ(FindGameObjectByPath("/Root/Child"), child);
    EXPECT_EQ(FindGameObjectByPath("Root/Child/.."), root);
    EXPECT_EQ(FindGameObjectByPath("Root"), root);
    EXPECT_EQ(FindGameObjectByPath("/Child"), nullptr);
    EXPECT_EQ(FindGameObjectByPath("Child"), child);
    EXPECT_EQ(FindGameObjectByPath("Ro/Child"), nullptr);
    EXPECT_EQ(FindGameObjectByPath("/"), nullptr);
    EXPECT_EQ(FindRelativeTransformWithPath(*grandchild, "../..", false), root);
    EXPECT_EQ(FindRelativeTransformWithPath(*root, "", true), root);

    child->GetGameObject().SetSelfActiveFlag(false);
    child->GetGameObject().activeCache = GameObject::kActiveCacheUnknown;
    child->GetGameObject().UpdateActiveListMembership();
    EXPECT_EQ(FindGameObjectByPath("Root/Child/Grandchild"), nullptr);

    EXPECT_STREQ(GetRelativeTransformPath(*grandchild, root).c_str(), "Child/Grandchild");
    EXPECT_STREQ(GetRelativeTransformPath(*grandchild, nullptr).c_str(), "Root/Child/Grandchild");
    EXPECT_STREQ(GetRelativeTransformPath(*root, root).c_str(), "");
}

TEST_F(TransformTest, InterestFollowsTheGameObjectsReceivers)
{
    Transform* root = Root("Interest");
    EXPECT_FALSE(GetInterestBit(*root->hierarchy, 0));
    TestReceiver* receiver = AddTestComponent<TestReceiver>(root->GetGameObject());
    EXPECT_EQ(root->GetGameObject().GetCallbackMask(), kCallbackMaskTransformChanged);
    EXPECT_TRUE(GetInterestBit(*root->hierarchy, 0));
    root->GetGameObject().RemoveComponentAtIndex(root->GetGameObject().GetComponentIndex(receiver));
    DestroySingleObject(receiver);
    EXPECT_FALSE(GetInterestBit(*root->hierarchy, 0));
}
