// Checks of the two forms of a transform tree against each other and world values against
// an independent matrix product.
#pragma once

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/foundation/math/Matrix4x4.h"
#include "Runtime/objects/gameobject/tests/SceneTestSupport.h"
#include "Runtime/objects/transform/TransformHierarchy.h"

inline void CollectDepthFirst(Transform& transform, std::vector<Transform*>& out)
{
    out.push_back(&transform);
    for (size_t i = 0; i < transform.GetChildCount(); ++i)
        CollectDepthFirst(*transform.GetChild(i), out);
}

// The order list, deep counts, parent indices, owners and free list of root's hierarchy.
inline void ExpectConsistentTree(Transform& root)
{
    ASSERT_EQ(root.GetParent(), nullptr);
    ASSERT_NE(root.hierarchy, nullptr);
    const TransformHierarchy& h = *root.hierarchy;
    ASSERT_EQ(root.nodeIndex, 0);
    std::vector<Transform*> expected;
    CollectDepthFirst(root, expected);
    ASSERT_EQ(h.subtreeSizes[0], expected.size());

    std::vector<bool> used(h.capacity, false);
    int32_t slot = 0;
    int32_t previous = -1;
    for (Transform* transform : expected) {
        ASSERT_NE(slot, -1);
        ASSERT_EQ(h.transforms[slot], transform);
        ASSERT_EQ(transform->hierarchy, &h);
        ASSERT_EQ(transform->nodeIndex, slot);
        ASSERT_EQ(h.prevIndices[slot], previous);
        ASSERT_EQ(h.parentIndices[slot], transform->GetParent() != nullptr ? transform->GetParent()->nodeIndex : -1);
        ASSERT_EQ(h.localPositions[slot].parentIndex, h.parentIndices[slot]);
        std::vector<Transform*> subtree;
        CollectDepthFirst(*transform, subtree);
        ASSERT_EQ(h.subtreeSizes[slot], subtree.size());
        used[slot] = true;
        previous = slot;
        slot = h.nextIndices[slot];
    }
    ASSERT_EQ(slot, -1);

    size_t freeCount = 0;
    previous = -1;
    for (int32_t f = h.firstFree; f != -1; f = h.nextIndices[f]) {
        ASSERT_FALSE(used[f]);
        ASSERT_EQ(h.prevIndices[f], previous);
        used[f] = true;
        previous = f;
        ++freeCount;
        ASSERT_LE(freeCount, h.capacity);
    }
    ASSERT_EQ(freeCount + expected.size(), h.capacity);
}

// World position as the product of the local TRS matrices from the root down.
inline Vector3f ReferenceWorldPosition(const Transform& transform)
{
    Matrix4x4f world;
    world.SetIdentity();
    for (const Transform* t = &transform; t != nullptr; t = t->GetParent()) {
        Matrix4x4f local;
        local.SetTRS(t->GetLocalPosition(), t->GetLocalRotation(), t->GetLocalScale());
        world = local * world;
    }
    return world.GetPosition();
}

inline void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance)
{
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}
