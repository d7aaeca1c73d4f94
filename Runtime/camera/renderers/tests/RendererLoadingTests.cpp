// A renderer as a build stores it: a "level0" written with the engine's writer (plain and
// with type trees, in both byte orders) loads through the persistent manager and its awake
// queue, keeps its settings and joins the renderer scene at the next pending pass; a stored
// flag byte gives only its field's bits.
#include <string>
#include <vector>

#include "Runtime/camera/renderers/tests/RendererTestSupport.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"

namespace {

class RendererLoadingTest : public StoredObjectTest
{
protected:
    void TearDown() override
    {
        Renderer::ProcessPendingUpdates(true);
        StoredObjectTest::TearDown();
    }
};

} // namespace

TEST_F(RendererLoadingTest, Level0RendererLoadsAndJoinsTheScene)
{
    const struct
    {
        bool typeTrees;
        bool otherByteOrder;
    } modes[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    int files = 0;
    for (const auto& mode : modes) {
        SCOPED_TRACE(::testing::Message() << "type trees " << mode.typeTrees << ", swapped " << mode.otherByteOrder);
        GameObject* gameObject = CreateGameObjectWithTransform("Stored Box");
        BoxRenderer* renderer = static_cast<BoxRenderer*>(AddComponent(*gameObject, BoxRenderer::kClassID));
        renderer->SetMaterialCount(2);
        renderer->SetMaterial(1, gameObject->GetInstanceID());
        renderer->SetSubsetIndex(1, 4);
        renderer->SetCastShadows(3);
        renderer->SetReceiveShadows(false);
        renderer->SetLightProbeUsage(2);
        renderer->SetReflectionProbeUsage(0);
        renderer->SetSortingOrder(-7);
        Object* objects[] = {gameObject, gameObject->GetTransform(), renderer};
        SerializedFileWriter writer(mode.typeTrees, mode.otherByteOrder);
        for (int64_t i = 0; i < 3; ++i)
            writer.MapInstanceID(objects[i]->GetInstanceID(), 0, i + 1);
        for (int64_t i = 0; i < 3; ++i)
            EXPECT_TRUE(writer.AddObject(i + 1, *objects[i]));
        const std::string path = m_Folder + (files == 0 ? "/level0" : "/level" + std::to_string(files));
        ++files;
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        DestroyObjectImmediate(gameObject);
        Renderer::ProcessPendingUpdates(true);
        ASSERT_EQ(GetRendererScene().GetNodeCount(), 0);

        Scene* scene = GetSceneManager()->LoadScene(("Assets/" + path + ".scene").c_str(), path.c_str(),
                                                    (m_Folder + "/sharedassets0.assets").c_str(), SceneLoadToken{},
                                                    files, kSceneLoadAdditive);
        ASSERT_NE(scene, nullptr);
        Renderer::ProcessPendingUpdates(true);
        ASSERT_EQ(GetRendererScene().GetNodeCount(), 1);
        BoxRenderer* loaded = static_cast<BoxRenderer*>(GetRendererScene().GetNode(0).renderer);
        ASSERT_NE(loaded, nullptr);
        EXPECT_STREQ(loaded->GetName(), "Stored Box");
        EXPECT_EQ(loaded->GetSceneHandle(), 0);
        EXPECT_EQ(loaded->GetMaterialCount(), 2);
        EXPECT_EQ(loaded->GetMaterial(0), 0);
        EXPECT_EQ(loaded->GetMaterial(1), loaded->GetGameObject().GetInstanceID());
        EXPECT_EQ(loaded->GetSubsetIndex(1), 4);
        EXPECT_EQ(loaded->GetCastShadows(), 3u);
        EXPECT_FALSE(loaded->GetReceiveShadows());
        EXPECT_TRUE(loaded->GetMotionVectors());
        EXPECT_EQ(loaded->GetLightProbeUsage(), 2u);
        EXPECT_EQ(loaded->GetReflectionProbeUsage(), 0u);
        EXPECT_EQ(loaded->GetSortingOrder(), -7);
        EXPECT_EQ(loaded->GetSortingKey(), MakeSortingKey(0, -7));

        DestroyObjectImmediate(&loaded->GetGameObject());
        for (const std::string& loadedPath : {path, m_Folder + "/sharedassets0.assets"}) {
            dynamic_array<int32_t> ids(kMemLabelTempAlloc);
            GetPersistentManager().GetInstanceIDsLoadedFromPath(loadedPath.c_str(), ids);
            for (int32_t id : ids)
                if (Object* object = Object::IDToPointer(id);
                    object != nullptr && object->GetClassIDVirtual() == GameObject::kClassID)
                    DestroyObjectImmediate(object);
        }
        // And the level managers the load made.
        scene->DestroyLevelManagers();
        Renderer::ProcessPendingUpdates(true);
        EXPECT_EQ(GetRendererScene().GetNodeCount(), 0);
    }
}

TEST_F(RendererLoadingTest, StoredFlagBytesKeepOnlyTheirFieldsBits)
{
    const struct
    {
        const char* field;
        void (*set)(BoxRenderer&, uint32_t);
        uint32_t (*get)(const BoxRenderer&);
        uint8_t stored;
        uint32_t expected;
    } cases[] = {
        {"m_CastShadows", [](BoxRenderer& r, uint32_t v) { r.SetCastShadows(v); },
         [](const BoxRenderer& r) { return r.GetCastShadows(); }, 0xFE, 2},
        {"m_ReceiveShadows", [](BoxRenderer& r, uint32_t v) { r.SetReceiveShadows(v != 0); },
         [](const BoxRenderer& r) { return r.GetReceiveShadows() ? 1u : 0u; }, 0xFE, 0},
        {"m_MotionVectors", [](BoxRenderer& r, uint32_t v) { r.SetMotionVectors(v != 0); },
         [](const BoxRenderer& r) { return r.GetMotionVectors() ? 1u : 0u; }, 0x03, 1},
        {"m_LightProbeUsage", [](BoxRenderer& r, uint32_t v) { r.SetLightProbeUsage(v); },
         [](const BoxRenderer& r) { return r.GetLightProbeUsage(); }, 0x06, 2},
        {"m_ReflectionProbeUsage", [](BoxRenderer& r, uint32_t v) { r.SetReflectionProbeUsage(v); },
         [](const BoxRenderer& r) { return r.GetReflectionProbeUsage(); }, 0xFD, 1},
    };
    GameObject* gameObject = CreateGameObjectWithTransform("Flags");
    BoxRenderer& renderer = *static_cast<BoxRenderer*>(AddComponent(*gameObject, BoxRenderer::kClassID));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        // The field's byte is the one that differs between two writes.
        c.set(renderer, 0);
        dynamic_array<uint8_t> data = WriteLayout(renderer);
        c.set(renderer, 1);
        const dynamic_array<uint8_t> other = WriteLayout(renderer);
        ASSERT_EQ(data.size(), other.size());
        std::vector<size_t> offsets;
        for (size_t i = 0; i < data.size(); ++i)
            if (data[i] != other[i])
                offsets.push_back(i);
        ASSERT_EQ(offsets.size(), 1u);
        const uint32_t flagsBefore = renderer.GetRendererFlags();
        data[offsets[0]] = c.stored;
        ReadStream(renderer, data);
        EXPECT_EQ(&renderer.GetGameObject(), gameObject);
        EXPECT_EQ(c.get(renderer), c.expected);
        // Nothing else of the flag word moved.
        c.set(renderer, 1);
        EXPECT_EQ(renderer.GetRendererFlags(), flagsBefore);
    }
    DestroyObjectImmediate(gameObject);
}
