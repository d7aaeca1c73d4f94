// Blend-tree evaluation over fixture trees: the weights of each blend type as the leaf
// records carry them, direct nodes with and without normalising, and the weighted duration.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/animation/runtime/BlendTree.h"
#include "Runtime/animation/runtime/ValueArray.h"
#include "Runtime/animation/runtime/VelmoraAllocator.h"
#include "Runtime/animation/testing/StateMachineFixtures.h"
#include "Runtime/foundation/memory/MemoryLabels.h"

using namespace velmora::animation;
using namespace velmora::animation::testing;
using velmora::memory::VelmoraAllocator;

namespace {

VelmoraAllocator gBlendTreeAlloc(kMemLabelAnimation);

// A root over leaves 0..n-1 (clip i on leaf i), evaluated with parameters "X" and "Y".
class BlendTreeEvaluation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        parameters = CreateParameterFixture(
            {{"X", kFloatType}, {"Y", kFloatType}, {"A", kFloatType}, {"B", kFloatType}, {"Count", kIntType}},
            gBlendTreeAlloc);
    }
    void TearDown() override { DestroyParameterFixture(parameters, gBlendTreeAlloc); }

    // Weights per clip (0 for a leaf without record), with the records' ordinals checked.
    std::vector<float> Evaluate(BlendNodeDesc root, uint32_t leaves, float x, float y = 0.0f)
    {
        std::vector<BlendNodeDesc> nodes{root};
        nodes[0].parameterX = nodes[0].parameterX != nullptr ? nodes[0].parameterX : "X";
        nodes[0].parameterY = nodes[0].parameterY != nullptr ? nodes[0].parameterY : "Y";
        for (uint32_t i = 0; i < leaves; ++i) {
            nodes[0].children.push_back(i + 1);
            nodes.push_back(Leaf(static_cast<int32_t>(i)));
        }
        parameters.SetFloat("X", x);
        parameters.SetFloat("Y", y);
        return EvaluateTree(nodes, leaves);
    }

    std::vector<float> EvaluateTree(const std::vector<BlendNodeDesc>& nodes, uint32_t leaves)
    {
        BlendTreeConstant* tree = BuildBlendTree(nodes, gBlendTreeAlloc);
        BlendTreeInput* input = CreateBlendTreeInput(gBlendTreeAlloc);
        input->m_Values = parameters.constant;
        input->m_Inputs = parameters.values;
        BlendTreeOutput* output = CreateBlendTreeOutput(leaves, gBlendTreeAlloc);
        BlendTreeMemory* memory = CreateBlendTreeMemory(tree->m_NodeCount, gBlendTreeAlloc);
        EvaluateBlendTreeMotionSet(*tree, *input, *output, *memory, clips);
        std::vector<float> weights(leaves, 0.0f);
        records = 0;
        for (uint32_t r = 0; r < leaves && output->m_Leaves[r].m_ClipIndex != -1; ++r) {
            const BlendTreeLeaf& leaf = output->m_Leaves[r];
            EXPECT_GT(leaf.m_Weight, 0.0f);
            weights[static_cast<size_t>(leaf.m_ClipIndex)] = leaf.m_Weight;
            lastLeaf = leaf;
            ++records;
        }
        duration = output->m_Duration;
        DestroyBlendTreeMemory(memory, gBlendTreeAlloc);
        DestroyBlendTreeOutput(output, gBlendTreeAlloc);
        DestroyBlendTreeInput(input, gBlendTreeAlloc);
        DestroyBlendTreeConstant(tree, gBlendTreeAlloc);
        return weights;
    }

    static void ExpectWeights(const std::vector<float>& actual, const std::vector<float>& expected, const char* what)
    {
        ASSERT_EQ(actual.size(), expected.size()) << what;
        float sum = 0.0f;
        for (size_t i = 0; i < actual.size(); ++i) {
            EXPECT_TRUE(std::isfinite(actual[i])) << what << " child " << i;
            EXPECT_NEAR(actual[i], expected[i], 1e-3f) << what << " child " << i;
            sum += actual[i];
        }
        EXPECT_NEAR(sum, 1.0f, 1e-3f) << what;
    }

    ParameterFixture parameters;
    ControllerClipList clips{nullptr, 0};
    uint32_t records = 0;
    BlendTreeLeaf lastLeaf{};
    float duration = 0.0f;
};

BlendNodeDesc Node1D(std::vector<float> thresholds)
{
    BlendNodeDesc node;
    node.type = kBlend1D;
    node.thresholds = std::move(thresholds);
    return node;
}

// Root 1D on "X" over leaf 0 and a nested 1D node on nestedParameter over leaves 1 and last.
std::vector<BlendNodeDesc> NestedTree(const char* nestedParameter, const BlendNodeDesc& last)
{
    BlendNodeDesc root = Node1D({0, 1});
    root.parameterX = "X";
    root.children = {1, 2};
    BlendNodeDesc nested = Node1D({0, 1});
    nested.parameterX = nestedParameter;
    nested.children = {3, 4};
    return {root, Leaf(0), nested, Leaf(1), last};
}

BlendNodeDesc Node2D(uint32_t type, std::vector<BlendVector2> positions)
{
    BlendNodeDesc node;
    node.type = type;
    node.positions = std::move(positions);
    node.magnitudes.assign(node.positions.size(), 0.0f);
    for (size_t i = 0; i < node.positions.size(); ++i)
        node.magnitudes[i] =
            std::sqrt(node.positions[i].x * node.positions[i].x + node.positions[i].y * node.positions[i].y);
    return node;
}

// Four children on the unit circle, each bounded by its two neighbours: pair vectors hold the
// signed angle from child i to child j and no magnitude difference.
BlendNodeDesc Freeform4()
{
    BlendNodeDesc node = Node2D(kBlend2DFreeformDirectional, {{1, 0}, {0, 1}, {-1, 0}, {0, -1}});
    const float quarter = 1.5707964f;
    node.pairVectors.assign(16, BlendVector2{0, 0});
    node.pairScales.assign(16, 1.0f);
    node.neighbours.assign(4, {});
    for (uint32_t i = 0; i < 4; ++i) {
        const uint32_t next = (i + 1) % 4, previous = (i + 3) % 4;
        node.pairVectors[i + next * 4] = BlendVector2{quarter, 0.0f};
        node.pairVectors[i + previous * 4] = BlendVector2{-quarter, 0.0f};
        node.neighbours[i] = {next, previous};
    }
    return node;
}

} // namespace

TEST_F(BlendTreeEvaluation, EveryBlendTypeGivesItsWeights)
{
    BlendNodeDesc collinear = Node2D(kBlend2DSimpleDirectional, {{1, 0}, {-1, 0}});
    BlendNodeDesc collinearCentre = Node2D(kBlend2DSimpleDirectional, {{0, 0}, {1, 0}, {-1, 0}});
    BlendNodeDesc cartesian = Node2D(kBlend2DFreeformCartesian, {{0, 0}, {1, 0}, {0, 1}});
    FillCartesianPairs(cartesian);
    // Pair scales so steep that both children fall to 0 between them.
    BlendNodeDesc cartesianZero = Node2D(kBlend2DFreeformCartesian, {{0, 0}, {1, 0}});
    FillCartesianPairs(cartesianZero);
    cartesianZero.pairScales = {0.0f, 4.0f, 4.0f, 0.0f};
    // Pair tables without any spread: the pair weight's denominator is 0.
    BlendNodeDesc flat = Node2D(kBlend2DFreeformDirectional, {{0, 0}, {1, 0}});
    flat.pairVectors.assign(4, BlendVector2{0, 0});
    flat.pairScales.assign(4, 1.0f);
    flat.neighbours = {{1}, {0}};
    const BlendNodeDesc simple = Node2D(kBlend2DSimpleDirectional, {{0, 0}, {1, 0}, {0, 1}});

    const struct
    {
        const char* what;
        BlendNodeDesc node;
        float x, y;
        std::vector<float> expected;
    } cases[] = {
        {"1D between the second and third", Node1D({0, 1, 2}), 1.5f, 0, {0, 0.5f, 0.5f}},
        {"1D below the first clamps", Node1D({0, 1, 2}), -3.0f, 0, {1, 0, 0}},
        {"1D above the last clamps", Node1D({0, 1, 2}), 7.0f, 0, {0, 0, 1}},
        {"1D on a threshold", Node1D({0, 1, 2}), 1.0f, 0, {0, 1, 0}},
        {"simple directional inside", simple, 0.5f, 0.5f, {0, 0.5f, 0.5f}},
        {"simple directional outside", simple, 2.0f, 2.0f, {0, 0.5f, 0.5f}},
        {"simple directional at the centre", simple, 0.0f, 0.0f, {1, 0, 0}},
        {"simple directional, collinear, no centre", collinear, 0.0f, 1.0f, {0.5f, 0.5f}},
        {"simple directional, collinear, centre", collinearCentre, 0.0f, 1.0f, {1, 0, 0}},
        {"freeform directional on a child", Freeform4(), 1.0f, 0.0f, {1, 0, 0, 0}},
        {"freeform directional between two", Freeform4(), 0.70710677f, 0.70710677f, {0.5f, 0.5f, 0, 0}},
        {"freeform directional, degenerate pairs", flat, 1.0f, 0.0f, {0.5f, 0.5f}},
        {"freeform cartesian", cartesian, 0.5f, 0.0f, {0.5f, 0.5f, 0}},
        {"freeform cartesian, every weight 0", cartesianZero, 0.5f, 0.0f, {0.5f, 0.5f}},
    };
    for (const auto& c : cases)
        ExpectWeights(Evaluate(c.node, static_cast<uint32_t>(c.expected.size()), c.x, c.y), c.expected, c.what);
}

TEST_F(BlendTreeEvaluation, DirectNodesTakeTheirParametersAndNormaliseOnlyAboveOne)
{
    const struct
    {
        bool normalize;
        float a, b;
        std::vector<float> expected;
    } cases[] = {
        {true, 0.8f, 0.6f, {0.5714286f, 0.4285714f}},
        {false, 0.8f, 0.6f, {0.8f, 0.6f}},
        // A negative value weights nothing but lowers the sum.
        {true, 1.5f, -1.0f, {1.5f, 0.0f}},
    };
    for (const auto& c : cases) {
        BlendNodeDesc direct;
        direct.type = kBlendDirect;
        direct.normalize = c.normalize;
        direct.directParameters = {"A", "B"};
        parameters.SetFloat("A", c.a);
        parameters.SetFloat("B", c.b);
        const std::vector<float> weights = Evaluate(direct, 2, 0.0f);
        EXPECT_NEAR(weights[0], c.expected[0], 1e-4f);
        EXPECT_NEAR(weights[1], c.expected[1], 1e-4f);
    }
}

TEST_F(BlendTreeEvaluation, LeavesWithoutWeightGiveNoRecordsAndADurationOfOne)
{
    BlendNodeDesc direct;
    direct.type = kBlendDirect;
    direct.directParameters = {"A", nullptr};
    parameters.SetFloat("A", 0.0f);
    Evaluate(direct, 2, 0.0f);
    EXPECT_EQ(records, 0u);
    EXPECT_EQ(duration, 1.0f);

    // An empty tree is as long.
    EvaluateTree({}, 1);
    EXPECT_EQ(records, 0u);
    EXPECT_EQ(duration, 1.0f);
}

TEST_F(BlendTreeEvaluation, NestedNodesMultiplyAndLeavesKeepTheirOrdinalAndSettings)
{
    // The last leaf is mirrored, at half speed with its own cycle offset.
    BlendNodeDesc last = Leaf(2, 2.0f);
    last.mirror = true;
    last.cycleOffset = 0.25f;
    parameters.SetFloat("X", 0.5f);
    parameters.SetFloat("Y", 1.0f);
    const std::vector<float> weights = EvaluateTree(NestedTree("Y", last), 3);
    EXPECT_NEAR(weights[0], 0.5f, 1e-5f);
    EXPECT_EQ(weights[1], 0.0f);
    EXPECT_NEAR(weights[2], 0.5f, 1e-5f);
    EXPECT_EQ(records, 2u);
    EXPECT_EQ(lastLeaf.m_LeafOrdinal, 2u);
    EXPECT_EQ(lastLeaf.m_TimeScale, 0.5f);
    EXPECT_EQ(lastLeaf.m_Mirror, 1u);
    EXPECT_EQ(lastLeaf.m_CycleOffset, 0.25f);
}

TEST_F(BlendTreeEvaluation, AMissingParameterPassesThePreviousChildWeightsOn)
{
    // The nested node's parameter does not exist: it reuses the root's child weights (0.5, 0.5).
    parameters.SetFloat("X", 0.5f);
    const std::vector<float> weights = EvaluateTree(NestedTree("Missing", Leaf(2)), 3);
    EXPECT_NEAR(weights[0], 0.5f, 1e-5f);
    EXPECT_NEAR(weights[1], 0.25f, 1e-5f);
    EXPECT_NEAR(weights[2], 0.25f, 1e-5f);
}
