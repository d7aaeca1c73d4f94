// Camera.GetAllCameras as scripts call it: the on-screen cameras, then the off-screen ones,
// null in the slots left, and an argument exception for an array that is too short.
#include <gtest/gtest.h>

#include <string>

#include "Platform/tarnic/TarnicException.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraScripting.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/textures/render/RenderTexture.h"

TEST(AllCameras, FillsOnScreenThenOffScreenCamerasAndRefusesAShortArray)
{
    GameObject* screen = CreateGameObjectWithTransform("Screen");
    GameObject* offscreen = CreateGameObjectWithTransform("Offscreen");
    Camera* screenCamera = static_cast<Camera*>(AddComponent(*screen, Camera::kClassID));
    Camera* offscreenCamera = static_cast<Camera*>(AddComponent(*offscreen, Camera::kClassID));
    Object* texture = CreateObjectByClassID(RenderTexture::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
    offscreenCamera->SetDepth(-4.0f);
    offscreenCamera->SetTargetTexture(static_cast<Texture*>(texture));
    ASSERT_EQ(GetAllCamerasCount(), 2);

    ScriptingClassPtr cameraClass = FindManagedClassForClassID(Camera::kClassID);
    ASSERT_NE(cameraClass, nullptr);
    ScriptingArrayPtr three = ManagedArrayNew(cameraClass, 3);
    ManagedArraySetReference(three, 2, GetManagedWrapper(screenCamera));
    EXPECT_EQ(FillAllCamerasArray(three), 2);
    EXPECT_EQ(ManagedObjectGetInstanceID(ManagedArrayGetReference(three, 0)), screenCamera->GetInstanceID());
    EXPECT_EQ(ManagedObjectGetInstanceID(ManagedArrayGetReference(three, 1)), offscreenCamera->GetInstanceID());
    EXPECT_EQ(ManagedArrayGetReference(three, 2), nullptr);

    ScriptingArrayPtr one = ManagedArrayNew(cameraClass, 1);
    std::string message;
    try {
        FillAllCamerasArray(one);
    } catch (const TarnicExceptionWrapper& wrapper) {
        message = tarnic_string_to_utf8(wrapper.GetException()->get_Message().Get());
    }
    EXPECT_EQ(message, "Passed in array to fill with cameras is to small to hold the number of cameras. Use "
                       "Camera.allCamerasCount to get the needed size.");
    EXPECT_EQ(ManagedArrayGetReference(one, 0), nullptr);

    DestroyObjectImmediate(screen);
    DestroyObjectImmediate(offscreen);
    DestroySingleObject(texture);
    EXPECT_EQ(GetAllCamerasCount(), 0);
}
