// The render object orders and the shared introspective sort.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Runtime/camera/renderloops/RenderObjectSort.h"

namespace {

struct SortScene
{
    std::vector<RenderObjectEntry> objects;
    std::vector<RenderNode> nodes;
    std::vector<ForwardPassEntry> passes;

    // One object on its own node; one pass entry that is its first.
    void Add(uint32_t sortingKey, int16_t queue, float distanceKey, uint16_t drawOrder = 0, int32_t materialKey = 0)
    {
        RenderNode node{};
        node.sortingKey = sortingKey;
        node.drawOrder = drawOrder;
        nodes.push_back(node);
        RenderObjectEntry entry{};
        entry.nodeIndex = static_cast<uint32_t>(nodes.size() - 1);
        entry.renderQueue = queue;
        entry.distanceKey = distanceKey;
        entry.materialSortKey = materialKey;
        objects.push_back(entry);
        passes.push_back(
            ForwardPassEntry{nullptr, static_cast<int32_t>(objects.size() - 1), kForwardPassFirstOfObject});
    }
    RenderObjectSortData Data(bool frontToBack) const { return {objects.data(), nodes.data(), frontToBack}; }
    template <class Order> std::vector<int> SortedObjects(Order order)
    {
        SortRenderRecords(passes.data(), passes.data() + passes.size(), order);
        std::vector<int> result;
        for (const ForwardPassEntry& pass : passes)
            result.push_back(pass.objectIndex);
        return result;
    }
};

uint32_t SortingKey(int layer, int order)
{
    return (uint32_t(layer + 0x8000) << 16) | uint32_t(order + 0x8000);
}

} // namespace

TEST(RenderObjectSort, KeysOfTheForwardOrders)
{
    struct Case
    {
        const char* name;
        bool opaque;
        // sorting layer, queue, squared distance, draw order per object
        std::vector<std::vector<int>> objects;
        std::vector<int> expected;
    };
    const std::vector<Case> cases = {
        {"different buckets: nearer first", true, {{0, 2000, 40, 0}, {0, 2000, 25, 0}}, {1, 0}},
        {"transparent: same distance by ascending drawOrder", false, {{0, 3000, 9, 5}, {0, 3000, 9, 2}}, {1, 0}},
        {"transparent: equal in every key by object index", false, {{0, 3000, 9, 1}, {0, 3000, 9, 1}}, {0, 1}},
        {"transparent: back to front", false, {{0, 3000, 4, 0}, {0, 3000, 16, 0}}, {1, 0}},
        {"lower sorting layer first whatever the queue", false, {{1, 2000, 1, 0}, {0, 4000, 1, 0}}, {1, 0}},
        {"lower sorting layer first, opaque", true, {{1, 1000, 1, 0}, {-1, 2400, 1, 0}}, {1, 0}},
    };
    for (const Case& c : cases) {
        SortScene scene;
        for (const std::vector<int>& o : c.objects)
            scene.Add(SortingKey(o[0], 0), static_cast<int16_t>(o[1]), -float(o[2]), static_cast<uint16_t>(o[3]));
        const std::vector<int> order = c.opaque ? scene.SortedObjects(ForwardOpaqueOrder{scene.Data(true)})
                                                : scene.SortedObjects(ForwardTransparentOrder{scene.Data(true)});
        EXPECT_EQ(order, c.expected) << c.name;
    }
}

TEST(RenderObjectSort, CoarseBucketDecidesBeforeLaterKeysOnlyAcrossBuckets)
{
    // Object 0 has the higher batch key, which the opaque order puts first within a bucket.
    for (const float far : {25.0f, 40.0f}) {
        SortScene scene;
        scene.Add(SortingKey(0, 0), 2000, -far);
        scene.Add(SortingKey(0, 0), 2000, -9.0f);
        scene.objects[0].batchKey = 10;
        scene.objects[1].batchKey = 1;
        const std::vector<int> order = scene.SortedObjects(ForwardOpaqueOrder{scene.Data(true)});
        if (far == 25.0f)
            EXPECT_EQ(order, (std::vector<int>{0, 1})) << "9 and 25 share a bucket: batch key decides";
        else
            EXPECT_EQ(order, (std::vector<int>{1, 0})) << "25 and 40 do not: the nearer first";
    }
    EXPECT_EQ(CoarseDistanceKey(-9.0f), CoarseDistanceKey(-25.0f));
    EXPECT_NE(CoarseDistanceKey(-25.0f), CoarseDistanceKey(-40.0f));
}

TEST(RenderObjectSort, WithoutFrontToBackTheBucketIsIgnored)
{
    SortScene scene;
    scene.Add(SortingKey(0, 0), 2000, -400.0f);
    scene.Add(SortingKey(0, 0), 2000, -1.0f);
    scene.objects[0].batchKey = 10;
    EXPECT_EQ(scene.SortedObjects(ForwardOpaqueOrder{scene.Data(false)}), (std::vector<int>{0, 1}));
}

TEST(RenderObjectSort, RandomArraysMatchStdSort)
{
    std::mt19937 random(1234);
    for (const int count : {0, 1, 2, 31, 32, 65, 66, 67, 500, 5000}) {
        SortScene scene;
        for (int i = 0; i < count; ++i) {
            // Few distinct values so that many records tie in their leading keys.
            scene.Add(SortingKey(int(random() % 3), 0), static_cast<int16_t>(2000 + random() % 3), -float(random() % 5),
                      static_cast<uint16_t>(random() % 4), int32_t(random() % 3));
            scene.nodes.back().lightmapIndex = static_cast<uint16_t>(random() % 2);
            scene.objects.back().batchKey = random() % 2;
            scene.passes.back().flags = (random() % 2 ? uint32_t(kForwardPassFirstOfObject) : 0u) | (random() % 3);
        }
        for (int opaque = 0; opaque < 2; ++opaque) {
            std::vector<ForwardPassEntry> ours = scene.passes;
            std::vector<ForwardPassEntry> reference = scene.passes;
            if (opaque) {
                const ForwardOpaqueOrder order{scene.Data(true)};
                SortRenderRecords(ours.data(), ours.data() + ours.size(), order);
                std::sort(reference.begin(), reference.end(), order);
            } else {
                const ForwardTransparentOrder order{scene.Data(false)};
                SortRenderRecords(ours.data(), ours.data() + ours.size(), order);
                std::sort(reference.begin(), reference.end(), order);
            }
            ASSERT_EQ(ours.size(), reference.size());
            for (size_t i = 0; i < ours.size(); ++i) {
                ASSERT_EQ(ours[i].objectIndex, reference[i].objectIndex) << count << " records, at " << i;
                ASSERT_EQ(ours[i].flags, reference[i].flags) << count << " records, at " << i;
            }
        }
        // Motion-vector order over object indices.
        std::vector<int32_t> ours(scene.objects.size());
        for (size_t i = 0; i < ours.size(); ++i)
            ours[i] = static_cast<int32_t>(ours.size() - 1 - i);
        std::vector<int32_t> reference = ours;
        const MotionVectorOrder order{scene.Data(true)};
        SortRenderRecords(ours.data(), ours.data() + ours.size(), order);
        std::sort(reference.begin(), reference.end(), order);
        EXPECT_EQ(ours, reference) << count << " records";
    }
}

TEST(RenderObjectSort, CompactSortsGiveTheSameOrderAsTheirComparators)
{
    // Collisions in every key, several passes per object, negative queues and static batch
    // indices with the top bit set, distances that are NaN or signed zeros (ties the order
    // does not break by distance): the compact sort must make exactly the same moves. Each
    // list is sorted shuffled, already in the order, and in the order but for its last two
    // entries; with and without NaN distances (a NaN makes the order intransitive, so an
    // ordered-looking list is still sorted).
    std::mt19937 random(77);
    const float distances[] = {-1.0f, -9.0f, -25.0f, -40.0f, 0.0f, -0.0f, 3.0f, std::nanf("")};
    // With one material slot for all, an ordered transparent list is left as it is.
    for (const bool withNaN : {true, false}) {
        for (const bool oneSlot : {false, true}) {
            for (const int count : {0, 1, 2, 31, 32, 66, 67, 500, 3000}) {
                SortScene scene;
                for (int i = 0; i < count; ++i) {
                    scene.Add(SortingKey(int(random() % 2) - 1, int(random() % 2)),
                              static_cast<int16_t>(random() % 3) - 1, distances[random() % (withNaN ? 8 : 7)],
                              static_cast<uint16_t>(random() % 3 * 30000), int32_t(random() % 3) - 1);
                    RenderNode& node = scene.nodes.back();
                    node.lightmapIndex = static_cast<uint16_t>(random() % 2 ? 0xFFFF : 0);
                    node.lightmapIndexDynamic = static_cast<uint16_t>(random() % 2);
                    node.staticBatchIndex = random() % 2 ? 0x80000001u : static_cast<uint32_t>(random() % 2);
                    scene.objects.back().batchKey = random() % 2 ? 0xFFFFFFFFu : static_cast<uint32_t>(random() % 2);
                    scene.objects.back().materialSlot = static_cast<uint16_t>(oneSlot ? 0 : random() % 2);
                    // A second pass of the same object with a higher pass index.
                    scene.passes.back().flags |= random() % 3;
                    if (random() % 3 == 0)
                        scene.passes.push_back(ForwardPassEntry{nullptr, scene.passes.back().objectIndex,
                                                                (scene.passes.back().flags & 0xFFu) + 1u});
                }
                std::shuffle(scene.passes.begin(), scene.passes.end(), random);
                // The opaque order back to front and front to back, then the transparent order.
                for (const int mode : {0, 1, 2}) {
                    const bool frontToBack = mode == 1;
                    const ForwardOpaqueOrder opaqueOrder{scene.Data(frontToBack)};
                    const ForwardTransparentOrder transparentOrder{scene.Data(false)};
                    auto reference = [&](std::vector<ForwardPassEntry>& passes) {
                        if (mode == 2)
                            SortRenderRecords(passes.data(), passes.data() + passes.size(), transparentOrder);
                        else
                            SortRenderRecords(passes.data(), passes.data() + passes.size(), opaqueOrder);
                    };
                    std::vector<ForwardPassEntry> ordered = scene.passes;
                    reference(ordered);
                    std::vector<ForwardPassEntry> lastTwoSwapped = ordered;
                    if (lastTwoSwapped.size() >= 2)
                        std::swap(lastTwoSwapped[lastTwoSwapped.size() - 2], lastTwoSwapped.back());
                    const std::vector<ForwardPassEntry>* inputs[] = {&scene.passes, &ordered, &lastTwoSwapped};
                    for (int input = 0; input < 3; ++input) {
                        std::vector<ForwardPassEntry> compact = *inputs[input];
                        std::vector<ForwardPassEntry> expected = *inputs[input];
                        if (mode == 2)
                            SortForwardTransparentPasses(compact.data(), compact.data() + compact.size(),
                                                         scene.Data(false));
                        else
                            SortForwardOpaquePasses(compact.data(), compact.data() + compact.size(),
                                                    scene.Data(frontToBack));
                        reference(expected);
                        ASSERT_EQ(compact.size(), expected.size());
                        for (size_t i = 0; i < compact.size(); ++i) {
                            ASSERT_EQ(compact[i].objectIndex, expected[i].objectIndex)
                                << count << " records, at " << i << ", input " << input << ", mode " << mode;
                            ASSERT_EQ(compact[i].flags, expected[i].flags) << count << " records, at " << i;
                        }
                    }
                }
            }
        }
    }
}

TEST(RenderObjectSort, AlreadySortedAndReversedInputsStayCorrect)
{
    // Sorted and reversed inputs are where a poor pivot would spend the budget.
    std::vector<int> values(3000);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = int(i % 7 == 0 ? 0 : i);
    std::vector<int> reversed(values.rbegin(), values.rend());
    for (std::vector<int>* input : {&values, &reversed}) {
        std::vector<int> reference = *input;
        std::sort(reference.begin(), reference.end());
        SortRenderRecords(input->data(), input->data() + input->size(), std::less<int>());
        EXPECT_EQ(*input, reference);
    }
}

TEST(RenderObjectSort, ThePrePassOrdersEqualKeysAndDistanceByTheLargerDrawOrderFirst)
{
    SortScene scene;
    scene.Add(0, 2000, -4.0f, 2);
    scene.Add(0, 2000, -4.0f, 7);
    scene.Add(0, 2000, -9.0f, 1);
    const RenderObjectSortData data = scene.Data(true);
    const LegacyDeferredOrder prePass{data, true};
    // Distance key descending first, then the node's draw order, larger first.
    EXPECT_TRUE(prePass(scene.objects[1], scene.objects[0]));
    EXPECT_FALSE(prePass(scene.objects[0], scene.objects[1]));
    EXPECT_TRUE(prePass(scene.objects[0], scene.objects[2]));
    std::vector<RenderObjectEntry> sorted = scene.objects;
    SortRenderRecords(sorted.data(), sorted.data() + sorted.size(), prePass);
    std::vector<uint32_t> nodes;
    for (const RenderObjectEntry& entry : sorted)
        nodes.push_back(entry.nodeIndex);
    EXPECT_EQ((std::vector<uint32_t>{1, 0, 2}), nodes);
    // The deferred shading loop leaves equal records unordered.
    const LegacyDeferredOrder deferred{data, false};
    EXPECT_FALSE(deferred(scene.objects[1], scene.objects[0]));
    EXPECT_FALSE(deferred(scene.objects[0], scene.objects[1]));
}
