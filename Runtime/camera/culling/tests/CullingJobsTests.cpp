// A cull of 10,000 renderers spread over the job queue's workers gives what one flat pass
// over the same boxes and tests gives, in scene order, with the callback lists filled.
#include <vector>

#include "Runtime/camera/culling/tests/CullingTestSupport.h"
#include "Runtime/foundation/callbacks/EngineCallbacks.h"
#include "Runtime/foundation/geometry/Intersection.h"
#include "Runtime/foundation/jobs/JobSystem.h"
#include "Runtime/objects/TypeRegistry.h"

VORLA_IMPLEMENT_OBJECT_CLASS(CullBoxRenderer)

namespace {

int32_t gTypeOneCount = 0;

void CountTypeOne(BaseRenderer* const*, int32_t count, Camera*, const Matrix4x4f&)
{
    gTypeOneCount += count;
}

TEST_F(CullingTest, TenThousandRenderersCullOnFourWorkersAsOneFlatPassDoes)
{
    const bool ownQueue = GetJobQueue() == nullptr;
    if (ownQueue)
        CreateJobQueue("Vorla Job System", "Worker Thread", 4);
    ASSERT_EQ(GetJobQueueWorkerCount(), 4);

    // A grid in front of and around the camera, on layers 0-3; layer 2 is masked out and
    // layer 1 ends at 40 units.
    for (int i = 0; i < 10000; ++i) {
        const Vector3f position(static_cast<float>(i % 100) - 50.0f, static_cast<float>((i / 100) % 10) - 5.0f,
                                static_cast<float>(i / 1000) * 12.0f - 20.0f);
        MakeRenderer("R", position, static_cast<uint32_t>(i % 4));
    }
    m_Camera->SetCullingMask(~(1u << 2));
    float distances[32] = {};
    distances[1] = 40.0f;
    m_Camera->SetLayerCullDistances(distances);
    GetEngineCallbacks().visibleRenderers[1].Register(&CountTypeOne);

    for (int round = 0; round < 3; ++round) {
        gTypeOneCount = 0;
        CullResults results;
        m_Camera->Cull(results);
        ASSERT_TRUE(results.IsCullDone());

        const CullingParameters& parameters = results.GetCullingParameters();
        const CullingInputList& list = parameters.input[kCullListDynamic];
        ASSERT_EQ(list.count, 10000);
        std::vector<int32_t> expected;
        for (int32_t i = 0; i < list.count; ++i) {
            const SceneNode& node = list.nodes[i];
            if (node.layer == 2 || !IntersectAABBPlanes(list.bounds[i], parameters.cullingPlanes, 6))
                continue;
            const Plane layerPlane(parameters.layerCullNormal, parameters.layerCullDistances[node.layer]);
            if (IntersectAABBPlanes(list.bounds[i], &layerPlane, 1))
                expected.push_back(i);
        }
        const IndexList& visible = results.GetVisible(kCullListDynamic);
        EXPECT_GT(expected.size(), 1000u);
        EXPECT_LT(expected.size(), 9000u);
        EXPECT_EQ(std::vector<int32_t>(visible.indices, visible.indices + visible.count), expected);
        EXPECT_EQ(gTypeOneCount, visible.count);
    }
    GetEngineCallbacks().visibleRenderers[1].Unregister(&CountTypeOne);
    if (ownQueue)
        DestroyJobQueue();
}

} // namespace
