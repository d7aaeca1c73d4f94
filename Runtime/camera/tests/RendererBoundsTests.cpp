#include <gtest/gtest.h>

#include "Runtime/camera/tests/TestRenderer.h"
#include "Runtime/foundation/geometry/AABBUtility.h"
#include "Runtime/objects/TypeRegistry.h"
#include "Runtime/objects/gameobject/GameObject.h"

VORLA_IMPLEMENT_OBJECT_CLASS(TestRenderer)
VORLA_IMPLEMENT_OBJECT_CLASS(TestPlainComponent)

namespace {

template <class T> T* NewObject()
{
    Object* object = CreateObjectByClassID(T::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    object->Reset();
    return static_cast<T*>(object);
}

const AABB kGarbage(Vector3f(7, 7, 7), Vector3f(7, 7, 7));

// A fresh active GameObject per test, with its components destroyed afterwards.
class RendererBoundsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gameObject = NewObject<GameObject>();
        gameObject->SetSelfActiveFlag(true);
        gameObject->AwakeAfterLoad(4);
    }
    void TearDown() override
    {
        while (gameObject->GetComponentCount() > 0) {
            const int last = static_cast<int>(gameObject->GetComponentCount()) - 1;
            Component* component = gameObject->GetComponentAtIndex(last);
            gameObject->RemoveComponentAtIndex(last);
            DestroySingleObject(component);
        }
        gameObject->isDestroying = true;
        gameObject->UnlinkFromActiveList();
        DestroySingleObject(gameObject);
    }
    template <class T> T* Add()
    {
        T* component = NewObject<T>();
        gameObject->AppendComponent(*component);
        return component;
    }
    TestRenderer* AddRenderer(const AABB& worldBox)
    {
        TestRenderer* renderer = Add<TestRenderer>();
        renderer->nextWorldAABB = worldBox;
        return renderer;
    }
    GameObject* gameObject = nullptr;
};

TEST_F(RendererBoundsTest, RendererClassIsRealAndAbstract)
{
    EXPECT_TRUE(IsDerivedFrom(TestRenderer::kClassID, Renderer::kClassID));
    EXPECT_TRUE(IsDerivedFrom(Renderer::kClassID, Component::kClassID));
    EXPECT_EQ(CreateObjectByClassID(Renderer::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister), nullptr);
}

TEST_F(RendererBoundsTest, WithoutRendererReturnsFalseAndZeroBox)
{
    AABB out = kGarbage;
    EXPECT_FALSE(GetGameObjectRendererBounds(*gameObject, out));
    EXPECT_EQ(out, AABB::zero);

    Add<TestPlainComponent>();
    out = kGarbage;
    EXPECT_FALSE(GetGameObjectRendererBounds(*gameObject, out));
    EXPECT_EQ(out, AABB::zero);
}

TEST_F(RendererBoundsTest, DirtyRendererIsUpdatedOnceThenItsCachedBoxIsUsed)
{
    Add<TestPlainComponent>();
    const AABB box(Vector3f(1, 2, 3), Vector3f(0, 0, 0.5f));
    TestRenderer* renderer = AddRenderer(box);

    AABB out = kGarbage;
    EXPECT_TRUE(GetGameObjectRendererBounds(*gameObject, out));
    EXPECT_EQ(out, box);
    EXPECT_EQ(renderer->updates, 1);
    EXPECT_FALSE(renderer->m_TransformDirty);
    EXPECT_FALSE(renderer->m_BoundsDirty);

    // Clean: the cached box is returned without another update.
    renderer->nextWorldAABB = AABB(Vector3f(9, 9, 9), Vector3f(1, 1, 1));
    EXPECT_TRUE(GetGameObjectRendererBounds(*gameObject, out));
    EXPECT_EQ(out, box);
    EXPECT_EQ(renderer->updates, 1);
}

TEST_F(RendererBoundsTest, EitherDirtyFlagRefreshesTheBox)
{
    TestRenderer* renderer = AddRenderer(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    AABB out;
    renderer->GetWorldAABB(out);
    bool* flags[] = {&renderer->m_TransformDirty, &renderer->m_BoundsDirty};
    for (int i = 0; i < 2; ++i) {
        const AABB moved(Vector3f(float(i + 1), 0, 0), Vector3f(1, 1, 1));
        renderer->nextWorldAABB = moved;
        *flags[i] = true;
        renderer->GetWorldAABB(out);
        EXPECT_EQ(out, moved) << "flag " << i;
        EXPECT_EQ(renderer->updates, 2 + i);
    }
}

TEST_F(RendererBoundsTest, ZeroExtentsOrASecondRendererDoNotCount)
{
    // Only the first renderer counts; its all-zero extents give false and the zero box,
    // the centre discarded, even though a later renderer has bounds.
    AddRenderer(AABB(Vector3f(5, 6, 7), Vector3f(0, 0, 0)));
    AddRenderer(AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)));
    AABB out = kGarbage;
    EXPECT_FALSE(GetGameObjectRendererBounds(*gameObject, out));
    EXPECT_EQ(out, AABB::zero);
}

} // namespace
