// Rect transforms as a build stores them: a "level0" written with the engine's writer
// (plain and with type trees, in both byte orders) loads through the persistent manager
// and its awake queue with the rectangles computed; data of older builds fills the
// anchored position from "m_Position", and a field the data lacks keeps its default.
#include <string>
#include <vector>

#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/text-and-ui/RectTransform.h"

using UI::RectTransform;

namespace {

// A rect transform of an older build: "m_Position" for the anchored position, no pivot.
class StoredOldRectTransform : public RectTransform
{
public:
    StoredOldRectTransform() : RectTransform(kMemLabelBaseObject, kCreateUnregistered) {}

    Vector2f anchorMin{0.0f, 0.25f};
    Vector2f anchorMax{1.0f, 0.75f};
    Vector2f position{12.5f, -4.0f};
    Vector2f sizeDelta{30.0f, 40.0f};

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        Transform::TransferFields(transfer);
        transfer.Transfer(anchorMin, "m_AnchorMin", 0x200000);
        transfer.Transfer(anchorMax, "m_AnchorMax", 0x200000);
        transfer.Transfer(position, "m_Position", 0x200000);
        transfer.Transfer(sizeDelta, "m_SizeDelta", 0x200000);
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "RectTransform", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

class RectTransformLoadingTest : public StoredObjectTest
{
};

} // namespace

TEST_F(RectTransformLoadingTest, Level0RectsAreComputedAtAwake)
{
    const struct
    {
        bool typeTrees;
        bool otherByteOrder;
    } modes[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(::testing::Message() << "type trees " << mode.typeTrees << ", swapped " << mode.otherByteOrder);
        GameObject* panel = CreateGameObject("Panel", "RectTransform", nullptr);
        RectTransform& panelRect = *static_cast<RectTransform*>(panel->GetTransform());
        panelRect.SetSizeDelta(Vector2f(200.0f, 100.0f));
        GameObject* item = CreateGameObject("Item", "RectTransform", nullptr);
        RectTransform& itemRect = *static_cast<RectTransform*>(item->GetTransform());
        itemRect.SetParent(&panelRect, false);
        itemRect.SetAnchorMin(Vector2f(0.0f, 0.0f));
        itemRect.SetAnchorMax(Vector2f(1.0f, 0.5f));
        itemRect.SetSizeDelta(Vector2f(-20.0f, 10.0f));
        itemRect.SetPivot(Vector2f(0.0f, 1.0f));
        itemRect.SetAnchoredPosition(Vector2f(3.0f, -2.0f));
        const Vector3f expected(itemRect.GetLocalPosition().x, itemRect.GetLocalPosition().y, 5.0f);
        // A stale node position in the data: the awake recomputation puts x and y back.
        itemRect.SetLocalPositionNoNotify(Vector3f(999.0f, 999.0f, 5.0f));

        const std::string path =
            m_Folder + (m_Files == 0 ? std::string("/level0") : "/level" + std::to_string(m_Files));
        ++m_Files;
        EXPECT_TRUE(
            WriteObjectsToFile(path, {panel, &panelRect, item, &itemRect}, mode.typeTrees, mode.otherByteOrder));
        DestroyObjectImmediate(panel);

        Scene* scene = GetSceneManager()->LoadScene(("Assets/" + path + ".scene").c_str(), path.c_str(),
                                                    (m_Folder + "/sharedassets0.assets").c_str(), SceneLoadToken{},
                                                    m_Files, kSceneLoadAdditive);
        ASSERT_NE(scene, nullptr);
        Transform* found = FindGameObjectByPath("/Panel/Item");
        ASSERT_NE(found, nullptr);
        ASSERT_EQ(RectTransform::kClassID, found->GetClassID());
        RectTransform* loaded = static_cast<RectTransform*>(found);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(Vector2f(0.0f, 0.0f), loaded->GetAnchorMin());
        EXPECT_EQ(Vector2f(1.0f, 0.5f), loaded->GetAnchorMax());
        EXPECT_EQ(Vector2f(-20.0f, 10.0f), loaded->GetSizeDelta());
        EXPECT_EQ(Vector2f(0.0f, 1.0f), loaded->GetPivot());
        EXPECT_EQ(Vector2f(3.0f, -2.0f), loaded->GetAnchoredPosition());
        EXPECT_EQ(expected, loaded->GetLocalPosition());
        const Rectf rect = loaded->GetRect();
        EXPECT_EQ(180.0f, rect.width);
        EXPECT_EQ(60.0f, rect.height);
        EXPECT_EQ(-60.0f, rect.y);
        // The scene's objects and the level managers its load made.
        DestroyObjectImmediate(loaded->GetParent()->GetGameObjectPtr());
        scene->DestroyLevelManagers();
    }
}

TEST_F(RectTransformLoadingTest, OlderDataFillsTheAnchoredPosition)
{
    const struct
    {
        bool typeTrees;
        bool otherByteOrder;
    } modes[] = {{true, false}, {true, true}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(::testing::Message() << "swapped " << mode.otherByteOrder);
        StoredOldRectTransform stored;
        SerializedFileWriter writer(mode.typeTrees, mode.otherByteOrder);
        EXPECT_TRUE(writer.AddObject(1, stored));
        const std::string path = m_Folder + "/oldrect" + std::to_string(m_Files++);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        Object* object = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        ASSERT_NE(object, nullptr);
        m_Loaded.push_back(object->GetInstanceID());
        ASSERT_EQ(RectTransform::kClassID, object->GetClassID());
        RectTransform& rect = *static_cast<RectTransform*>(object);
        EXPECT_EQ(Vector2f(12.5f, -4.0f), rect.GetAnchoredPosition());
        EXPECT_EQ(Vector2f(0.0f, 0.25f), rect.GetAnchorMin());
        EXPECT_EQ(Vector2f(1.0f, 0.75f), rect.GetAnchorMax());
        EXPECT_EQ(Vector2f(30.0f, 40.0f), rect.GetSizeDelta());
        // Missing from the data: the default stays.
        EXPECT_EQ(Vector2f(0.5f, 0.5f), rect.GetPivot());
    }
}
