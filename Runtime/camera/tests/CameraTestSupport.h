// Cameras on run-time GameObjects, a screen of a chosen size, and camera hooks that record
// which cameras the loops cull and render.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/camera/Camera.h"
#include "Runtime/camera/CameraRenderHooks.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/camera/culling/CullResults.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/transform/Transform.h"
#include "Runtime/settings/ScreenManager.h"

namespace {

// "cull <name>" and "render <name>" for each step the loops take.
std::vector<std::string> gCameraSteps;
// Run inside the render step of each camera, when set.
void (*gDuringRender)(Camera&) = nullptr;

void RecordCull(Camera& camera, CullResults&)
{
    gCameraSteps.push_back(std::string("cull ") + camera.GetName());
}

void RecordRender(Camera& camera, CullResults&, int flags)
{
    gCameraSteps.push_back(std::string("render ") + camera.GetName() + " " + std::to_string(flags));
    if (gDuringRender != nullptr)
        gDuringRender(camera);
}

class CameraTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenManager();
        GetScreenManager().SetResolutionImmediate(100, 50, true, 0);
        gCameraSteps.clear();
        gDuringRender = nullptr;
        GetCameraRenderHooks().cull = &RecordCull;
        GetCameraRenderHooks().render = &RecordRender;
    }
    void TearDown() override
    {
        for (GameObject* gameObject : m_Objects)
            DestroyObjectImmediate(gameObject);
        GetCameraRenderHooks() = CameraRenderHooks{};
        gDuringRender = nullptr;
        EXPECT_TRUE(GetRenderManager().GetOnscreenCameras().empty());
        EXPECT_TRUE(GetRenderManager().GetOffscreenCameras().empty());
    }

    // An active GameObject with a Transform and a Camera, made as scripts make them.
    Camera& MakeCamera(const char* name, float depth = 0.0f)
    {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        m_Objects.push_back(gameObject);
        Camera* camera = static_cast<Camera*>(AddComponent(*gameObject, Camera::kClassID));
        EXPECT_NE(camera, nullptr);
        camera->SetDepth(depth);
        return *camera;
    }
    // The names of a list's cameras.
    static std::vector<std::string> Names(const RenderManager::CameraList& list)
    {
        std::vector<std::string> names;
        for (int32_t id : list) {
            Object* object = Object::IDToPointer(id);
            names.push_back(object != nullptr ? static_cast<Camera*>(object)->GetName() : "?");
        }
        return names;
    }

    std::vector<GameObject*> m_Objects;
};

} // namespace
