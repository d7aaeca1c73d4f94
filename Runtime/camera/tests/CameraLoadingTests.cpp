// Cameras as a build stores them: a "level0" written with the engine's writer (plain and
// with type trees, in both byte orders) loads through the persistent manager and its
// awake queue as a scene, repaired and in the render manager's lists; data of older builds reads
// "is ortho graphic" as "orthographic" and widens a version-1 culling mask.
#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/tests/StoredObjectSupport.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ScreenManager.h"
#include "Runtime/testing/SceneFiles.h"

namespace {

// A culling mask as builds before the 32-layer masks stored it.
struct StoredBitFieldVersion1
{
    uint32_t bits = 0;
    static const char* GetTypeString() { return "BitField"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(bits, "m_Bits");
    }
};

// A camera of an older build: the Behaviour part, "is ortho graphic" and a version-1 mask.
class StoredOldCamera : public Camera
{
public:
    StoredOldCamera() : Camera(kMemLabelBaseObject, kCreateUnregistered) {}

    bool ortho = true;
    StoredBitFieldVersion1 mask;

    template <class TransferFunction> void Fields(TransferFunction& transfer)
    {
        Behaviour::TransferFields(transfer);
        transfer.SetVersion(1);
        transfer.Transfer(ortho, "is ortho graphic");
        transfer.Align();
        transfer.Transfer(mask, "m_CullingMask");
    }
    void Transfer(StreamWriteTransfer& transfer) override { Fields(transfer); }
    void Transfer(TypeTreeGenerator& transfer) override
    {
        transfer.BeginField("Base", "Camera", this, 0);
        Fields(transfer);
        transfer.EndField();
    }
};

struct StoredCameraCase
{
    const char* name;
    bool orthographic;
    float nearPlane, farPlane;
    int32_t renderingPath;
    float depth;
    // Expected after loading.
    float loadedNear, loadedFar;
    int32_t loadedPath;
};

const StoredCameraCase kStoredCameras[] = {
    {"Near 0", false, 0.0f, 0.005f, 7, 2.0f, 0.01f, 0.02f, 3},
    {"Ortho", true, 0.0f, 0.005f, -4, -1.0f, 0.0f, 0.01f, -1},
    {"Plain", false, 0.5f, 80.0f, 1, 2.0f, 0.5f, 80.0f, 1},
};

class CameraLoadingTest : public StoredObjectTest
{
protected:
    void SetUp() override
    {
        StoredObjectTest::SetUp();
        InitScreenManager();
        GetScreenManager().SetResolutionImmediate(64, 32, true, 0);
    }

    // Writes one GameObject with a Transform and a Camera per case to "level0" and loads
    // the file with its awake queue; the loaded cameras in case order.
    std::vector<Camera*> WriteAndLoadLevel(bool typeTrees, bool otherByteOrder)
    {
        std::vector<Object*> objects;
        std::vector<GameObject*> gameObjects;
        for (const StoredCameraCase& c : kStoredCameras) {
            GameObject* gameObject = CreateGameObjectWithTransform(c.name);
            Camera* camera = static_cast<Camera*>(AddComponent(*gameObject, Camera::kClassID));
            camera->SetOrthographic(c.orthographic);
            camera->SetNear(c.nearPlane);
            camera->SetFar(c.farPlane);
            camera->SetRenderingPath(c.renderingPath);
            camera->SetDepth(c.depth);
            camera->SetCullingMask(0x00F0000Fu);
            camera->SetBackgroundColor(ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
            camera->SetNormalizedViewportRect(Rectf(0.25f, 0.0f, 0.5f, 1.0f));
            camera->SetTargetDisplay(0);
            gameObjects.push_back(gameObject);
            objects.insert(objects.end(), {gameObject, gameObject->GetTransform(), camera});
        }
        m_Path = m_Folder + "/level" + std::to_string(m_Files++);
        if (m_Files == 1)
            m_Path = m_Folder + "/level0";
        EXPECT_TRUE(WriteObjectsToFile(m_Path, objects, typeTrees, otherByteOrder));
        for (GameObject* gameObject : gameObjects)
            DestroyObjectImmediate(gameObject);
        EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());

        Scene* scene = GetSceneManager()->LoadScene(("Assets/" + m_Path + ".scene").c_str(), m_Path.c_str(),
                                                    (m_Folder + "/sharedassets0.assets").c_str(), SceneLoadToken{},
                                                    m_Files, kSceneLoadAdditive);
        EXPECT_NE(scene, nullptr);
        // The scene's objects are found through the render manager they joined when woken.
        std::vector<Camera*> cameras(std::size(kStoredCameras), nullptr);
        m_Listed.clear();
        for (int32_t id : GetRenderManager().GetOnscreenCameras()) {
            Camera* camera = static_cast<Camera*>(Object::IDToPointer(id));
            m_Listed.push_back(camera->GetName());
            for (size_t i = 0; i < std::size(kStoredCameras); ++i) {
                if (std::string(camera->GetName()) == kStoredCameras[i].name)
                    cameras[i] = camera;
            }
        }
        return cameras;
    }
    // The level's objects and whatever else the load made (a later persistent manager hands
    // out the same instance ids again).
    void DestroyLevel(const std::vector<Camera*>& cameras)
    {
        for (Camera* camera : cameras) {
            if (camera != nullptr && camera->GetGameObjectPtr() != nullptr)
                DestroyObjectImmediate(camera->GetGameObjectPtr());
        }
        for (const std::string& path : {m_Path, m_Folder + "/sharedassets0.assets"}) {
            dynamic_array<int32_t> ids(kMemLabelTempAlloc);
            GetPersistentManager().GetInstanceIDsLoadedFromPath(path.c_str(), ids);
            for (int32_t id : ids) {
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectImmediate(object);
            }
        }
    }

    std::string m_Path;
    std::vector<std::string> m_Listed;
};

} // namespace

TEST_F(CameraLoadingTest, Level0CamerasAreRepairedAndJoinTheRenderManager)
{
    const struct
    {
        bool typeTrees;
        bool otherByteOrder;
    } modes[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& mode : modes) {
        SCOPED_TRACE(::testing::Message() << "type trees " << mode.typeTrees << ", swapped " << mode.otherByteOrder);
        const std::vector<Camera*> cameras = WriteAndLoadLevel(mode.typeTrees, mode.otherByteOrder);
        for (size_t i = 0; i < cameras.size(); ++i) {
            const StoredCameraCase& c = kStoredCameras[i];
            SCOPED_TRACE(c.name);
            ASSERT_NE(cameras[i], nullptr);
            const Camera& camera = *cameras[i];
            EXPECT_STREQ(camera.GetName(), c.name);
            EXPECT_EQ(camera.GetOrthographic(), c.orthographic);
            EXPECT_FLOAT_EQ(camera.GetNear(), c.loadedNear);
            EXPECT_FLOAT_EQ(camera.GetFar(), c.loadedFar);
            EXPECT_EQ(camera.GetRenderingPathSetting(), c.loadedPath);
            EXPECT_EQ(camera.GetDepth(), c.depth);
            EXPECT_EQ(camera.GetCullingMask(), 0x00F0000Fu);
            EXPECT_EQ(camera.GetBackgroundColor(), ColorRGBA(0.25f, 0.5f, 0.75f, 1.0f));
            EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.25f, 0.0f, 0.5f, 1.0f));
            EXPECT_TRUE(camera.GetEnabled());
            // Half of the 64 x 32 screen.
            EXPECT_EQ(camera.GetAspect(), 1.0f);
        }
        // Woken into the render manager, by depth (equal depths in loading order).
        EXPECT_EQ(m_Listed, (std::vector<std::string>{"Ortho", "Near 0", "Plain"}));
        DestroyLevel(cameras);
        EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
    }
}

TEST_F(CameraLoadingTest, OlderDataReadsTheRenamedFieldAndWidensTheMask)
{
    const struct
    {
        uint32_t stored;
        uint32_t loaded;
    } masks[] = {{0x21u, 0xFFFF0021u}, {0x1Fu, 0x1Fu}};
    for (const auto& m : masks) {
        StoredOldCamera stored;
        stored.mask.bits = m.stored;
        SerializedFileWriter writer(true, false);
        EXPECT_TRUE(writer.AddObject(1, stored));
        const std::string path = m_Folder + "/oldcamera" + std::to_string(m_Files++);
        ASSERT_TRUE(writer.WriteToFile(path.c_str()));
        Object* loaded = PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), 1));
        ASSERT_NE(loaded, nullptr);
        m_Loaded.push_back(loaded->GetInstanceID());
        ASSERT_EQ(loaded->GetClassID(), Camera::kClassID);
        const Camera& camera = *static_cast<Camera*>(loaded);
        EXPECT_TRUE(camera.GetOrthographic());
        EXPECT_EQ(camera.GetCullingMask(), m.loaded) << m.stored;
        // Fields the old data lacks keep the values a new camera has.
        EXPECT_EQ(camera.GetFar(), 1000.0f);
    }
}
