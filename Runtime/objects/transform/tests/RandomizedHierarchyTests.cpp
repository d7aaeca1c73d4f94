// Random sequences of re-parent, reorder, value and destroy operations checked against a
// plain model of the tree after every step.
#include <algorithm>
#include <map>
#include <random>

#include "Runtime/objects/transform/tests/TransformTestSupport.h"

namespace {

struct TreeModel
{
    std::map<Transform*, Transform*> parent;
    std::map<Transform*, std::vector<Transform*>> children;

    bool IsDescendantOrSelf(Transform* candidate, Transform* ancestor) const
    {
        for (Transform* t = candidate; t != nullptr; t = parent.at(t))
            if (t == ancestor)
                return true;
        return false;
    }
    void Detach(Transform* t)
    {
        if (Transform* p = parent[t]) {
            std::vector<Transform*>& siblings = children[p];
            siblings.erase(std::find(siblings.begin(), siblings.end(), t));
        }
        parent[t] = nullptr;
    }
    void Forget(Transform* t)
    {
        for (Transform* child : std::vector<Transform*>(children[t]))
            Forget(child);
        children.erase(t);
        parent.erase(t);
    }
};

class RandomizedHierarchyTest : public ::testing::Test
{
protected:
    void SetUp() override { TestReceiver::s_Received.clear(); }

    Transform* Spawn()
    {
        Transform* t = NewTransformObject("Node");
        m_Model.parent[t] = nullptr;
        m_Model.children[t];
        return t;
    }
    Transform* Pick()
    {
        auto it = m_Model.parent.begin();
        std::advance(it, std::uniform_int_distribution<size_t>(0, m_Model.parent.size() - 1)(m_Random));
        return it->first;
    }
    float Value(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Random); }

    void Check()
    {
        for (const auto& entry : m_Model.parent) {
            Transform* t = entry.first;
            ASSERT_EQ(t->GetParent(), entry.second);
            const std::vector<Transform*>& expected = m_Model.children[t];
            ASSERT_EQ(t->GetChildCount(), expected.size());
            for (size_t i = 0; i < expected.size(); ++i)
                ASSERT_EQ(t->GetChild(i), expected[i]);
            if (entry.second == nullptr)
                ExpectConsistentTree(*t);
            const Vector3f reference = ReferenceWorldPosition(*t);
            const float tolerance = 1e-3f * (1.0f + Magnitude(reference));
            ExpectNear(t->GetPosition(), reference, tolerance);
        }
    }

    TreeModel m_Model;
    std::mt19937 m_Random{20240611u};
};

} // namespace

TEST_F(RandomizedHierarchyTest, StructureAndWorldValuesFollowTheModel)
{
    for (int i = 0; i < 24; ++i)
        Spawn();
    for (int step = 0; step < 1500; ++step) {
        const int kind = std::uniform_int_distribution<int>(0, 9)(m_Random);
        Transform* t = Pick();
        if (kind <= 4) {
            Transform* target = std::uniform_int_distribution<int>(0, 6)(m_Random) == 0 ? nullptr : Pick();
            const bool keep = (kind & 1) != 0;
            const Vector3f worldBefore = t->GetPosition();
            const bool refused = target != nullptr && m_Model.IsDescendantOrSelf(target, t);
            ASSERT_EQ(t->SetParent(target, keep), !refused);
            if (!refused && target != m_Model.parent[t]) {
                m_Model.Detach(t);
                m_Model.parent[t] = target;
                if (target != nullptr)
                    m_Model.children[target].push_back(t);
            }
            if (keep)
                ExpectNear(t->GetPosition(), worldBefore, 1e-3f * (1.0f + Magnitude(worldBefore)));
        } else if (kind == 5) {
            Transform* p = m_Model.parent[t];
            const int index = std::uniform_int_distribution<int>(-1, 6)(m_Random);
            t->SetSiblingIndex(index, true);
            if (p != nullptr) {
                std::vector<Transform*>& siblings = m_Model.children[p];
                siblings.erase(std::find(siblings.begin(), siblings.end(), t));
                const size_t position = std::min<size_t>(static_cast<uint32_t>(index), siblings.size());
                siblings.insert(siblings.begin() + position, t);
            }
        } else if (kind <= 7) {
            // Uniform positive scales keep keep-world-pose re-parenting exact.
            const float s = Value(0.5f, 2.0f);
            t->SetLocalTRS(Vector3f(Value(-5, 5), Value(-5, 5), Value(-5, 5)),
                           NormalizeRotationForWrite(Quaternionf(Value(-1, 1), Value(-1, 1), Value(-1, 1), 1.0f)),
                           Vector3f(s, s, s));
        } else if (kind == 8 && m_Model.parent.size() > 8) {
            m_Model.Detach(t);
            m_Model.Forget(t);
            DestroyTree(t);
        } else {
            Spawn();
        }
        Check();
        if (::testing::Test::HasFatalFailure())
            return;
    }
    while (!m_Model.parent.empty()) {
        Transform* t = Pick();
        while (m_Model.parent[t] != nullptr)
            t = m_Model.parent[t];
        m_Model.Forget(t);
        DestroyTree(t);
    }
}
