// Canvases and groups as a build stores them: a "level0" written with the engine's writer
// (plain and with type trees, in both byte orders) loads through the persistent manager
// with every field back; stored values that cannot hold (NaN) are made safe on load.
#include <cmath>
#include <string>

#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/text-and-ui/canvas/tests/CanvasTestSupport.h"

using UI::Canvas;
using UI::CanvasGroup;

namespace {

class CanvasLoadingTest : public StoredObjectTest
{
};

} // namespace

TEST_F(CanvasLoadingTest, Level0CanvasAndGroupLoadInEveryForm)
{
    const struct
    {
        bool typeTrees;
        bool otherByteOrder;
    } modes[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(::testing::Message() << "type trees " << mode.typeTrees << ", swapped " << mode.otherByteOrder);
        GameObject* root = CreateGameObject("Root", "RectTransform", "Canvas", nullptr);
        Canvas& canvas = *static_cast<Canvas*>(root->FindComponentOfType(Canvas::kClassID));
        canvas.SetRenderMode(Canvas::kScreenSpaceOverlay);
        canvas.SetSortingOrder(-7);
        canvas.SetTargetDisplay(1);
        canvas.SetPlaneDistance(42.5f);
        canvas.SetPixelPerfect(true);
        canvas.SetReceivesEvents(false);
        canvas.SetSortingBucketNormalizedSize(0.25f);
        GameObject* panel = CreateGameObject("Panel", "RectTransform", "CanvasGroup", nullptr);
        panel->GetTransform()->SetParent(root->GetTransform(), false);
        CanvasGroup& group = *static_cast<CanvasGroup*>(panel->FindComponentOfType(CanvasGroup::kClassID));
        group.SetAlpha(0.375f);
        group.SetInteractable(false);
        group.SetIgnoreParentGroups(true);

        const std::string path =
            m_Folder + (m_Files == 0 ? std::string("/level0") : "/level" + std::to_string(m_Files));
        ++m_Files;
        EXPECT_TRUE(WriteObjectsToFile(path,
                                       {root, root->GetTransform(), &canvas, panel, panel->GetTransform(), &group},
                                       mode.typeTrees, mode.otherByteOrder));
        DestroyObjectImmediate(root);

        Scene* scene = GetSceneManager()->LoadScene(("Assets/" + path + ".scene").c_str(), path.c_str(),
                                                    (m_Folder + "/sharedassets0.assets").c_str(), SceneLoadToken{},
                                                    m_Files, kSceneLoadAdditive);
        ASSERT_NE(scene, nullptr);
        Transform* found = FindGameObjectByPath("/Root");
        ASSERT_NE(found, nullptr);
        Canvas* loaded = static_cast<Canvas*>(found->GetGameObjectPtr()->FindComponentOfType(Canvas::kClassID));
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetStoredRenderMode(), Canvas::kScreenSpaceOverlay);
        EXPECT_EQ(loaded->GetSortingOrder(), -7);
        EXPECT_EQ(loaded->GetTargetDisplay(), 1);
        EXPECT_EQ(loaded->GetPlaneDistance(), 42.5f);
        EXPECT_TRUE(loaded->GetPixelPerfect());
        EXPECT_FALSE(loaded->GetReceivesEvents());
        EXPECT_EQ(loaded->GetSortingBucketNormalizedSize(), 0.25f);
        // Loaded and woken: in the root list.
        EXPECT_LT(loaded->GetRenderOrder(), static_cast<int>(UI::GetCanvasManagerPtr()->GetRootCanvases().size()));
        Transform* panelTransform = FindGameObjectByPath("/Root/Panel");
        ASSERT_NE(panelTransform, nullptr);
        CanvasGroup* loadedGroup =
            static_cast<CanvasGroup*>(panelTransform->GetGameObjectPtr()->FindComponentOfType(CanvasGroup::kClassID));
        ASSERT_NE(loadedGroup, nullptr);
        EXPECT_EQ(loadedGroup->GetAlpha(), 0.375f);
        EXPECT_FALSE(loadedGroup->GetInteractable());
        EXPECT_TRUE(loadedGroup->GetBlocksRaycasts());
        EXPECT_TRUE(loadedGroup->GetIgnoreParentGroups());
        DestroyObjectImmediate(found->GetGameObjectPtr());
        scene->DestroyLevelManagers();
    }
    EXPECT_TRUE(UI::GetCanvasManagerPtr()->GetRootCanvases().empty());
}

namespace {

// A canvas and a group whose stored floats are NaN, written as the real classes lay out.
class StoredNaNCanvas : public Canvas
{
public:
    StoredNaNCanvas() : Canvas(kMemLabelBaseObject, kCreateUnregistered) {}
    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        Behaviour::TransferFields(transfer);
        int32_t renderMode = 9;
        int32_t fileID = 0;
        int64_t pathID = 0;
        float planeDistance = 100.0f;
        bool flags[4] = {false, true, false, false};
        float bucket = NAN;
        int32_t layer = 0;
        int16_t order = 0;
        int8_t display = 0;
        transfer.Transfer(renderMode, "m_RenderMode");
        transfer.Transfer(fileID, "m_FileID");
        transfer.Transfer(pathID, "m_PathID");
        transfer.Transfer(planeDistance, "m_PlaneDistance");
        transfer.Transfer(flags[0], "m_PixelPerfect");
        transfer.Transfer(flags[1], "m_ReceivesEvents");
        transfer.Transfer(flags[2], "m_OverrideSorting");
        transfer.Transfer(flags[3], "m_OverridePixelPerfect");
        transfer.Transfer(bucket, "m_SortingBucketNormalizedSize");
        transfer.Align();
        transfer.Transfer(layer, "m_SortingLayerID");
        transfer.Transfer(order, "m_SortingOrder");
        transfer.Transfer(display, "m_TargetDisplay");
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
};

class StoredNaNGroup : public CanvasGroup
{
public:
    StoredNaNGroup() : CanvasGroup(kMemLabelBaseObject, kCreateUnregistered) {}
    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        Behaviour::TransferFields(transfer);
        float alpha = NAN;
        bool flags[3] = {true, true, false};
        transfer.Transfer(alpha, "m_Alpha");
        transfer.Transfer(flags[0], "m_Interactable");
        transfer.Transfer(flags[1], "m_BlocksRaycasts");
        transfer.Transfer(flags[2], "m_IgnoreParentGroups");
        transfer.Align();
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
};

} // namespace

TEST_F(CanvasLoadingTest, StoredNaNsAndUnknownModesBecomeSafeValues)
{
    for (bool swapped : {false, true}) {
        SCOPED_TRACE(swapped);
        StoredNaNCanvas storedCanvas;
        StoredNaNGroup storedGroup;
        SerializedFileWriter writer(false, swapped);
        EXPECT_TRUE(writer.AddObject(1, storedCanvas));
        EXPECT_TRUE(writer.AddObject(2, storedGroup));
        const std::string path = m_Folder + "/nan" + std::to_string(m_Files++);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));

        Object* canvasObject = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        ASSERT_NE(canvasObject, nullptr);
        m_Loaded.push_back(canvasObject->GetInstanceID());
        ASSERT_EQ(canvasObject->GetClassID(), Canvas::kClassID);
        const Canvas& canvas = *static_cast<Canvas*>(canvasObject);
        EXPECT_EQ(canvas.GetSortingBucketNormalizedSize(), 0.0f);
        EXPECT_EQ(canvas.GetStoredRenderMode(), Canvas::kWorldSpace);
        EXPECT_TRUE(canvas.GetReceivesEvents());

        Object* groupObject = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 2));
        ASSERT_NE(groupObject, nullptr);
        m_Loaded.push_back(groupObject->GetInstanceID());
        ASSERT_EQ(groupObject->GetClassID(), CanvasGroup::kClassID);
        EXPECT_EQ(static_cast<CanvasGroup*>(groupObject)->GetAlpha(), 0.0f);
    }
}
