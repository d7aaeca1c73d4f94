// "OnRenderObject" through the render manager: the script behaviours that define it run in
// the order they joined; one that leaves while the others run is passed over, and the list
// keeps its order for the next call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/camera/RenderManager.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

namespace {
std::vector<std::string> gCalls;
// Disabled by the first painter's call, when set.
::ScriptBehaviour* gToDisable = nullptr;
} // namespace

namespace CameraScripts {

class Painter : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(Painter, VorlaEngine::ScriptBehaviour)
    void OnRenderObject()
    {
        auto* native = static_cast<::ScriptBehaviour*>(m_NativeObject);
        gCalls.push_back(native->GetName());
        if (gToDisable != nullptr && gToDisable != native) {
            gToDisable->SetEnabled(false);
            gToDisable = nullptr;
        }
    }
};

} // namespace CameraScripts

TARNIC_DEFINE_CLASS(CameraScripts::Painter, "CameraScripts", "Painter",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, CameraScripts::Painter, OnRenderObject); })

TEST(RenderObject, BehavioursRunInJoiningOrderAndOneThatLeavesIsPassedOver)
{
    std::vector<GameObject*> objects;
    std::vector<::ScriptBehaviour*> painters;
    for (const char* name : {"First", "Second", "Third"}) {
        GameObject* gameObject = CreateGameObjectWithTransform(name);
        objects.push_back(gameObject);
        auto* painter = static_cast<::ScriptBehaviour*>(
            AddComponent(*gameObject, 114, CameraScripts::Painter::StaticClass(), nullptr));
        ASSERT_NE(painter, nullptr);
        painter->SetEnabled(true);
        painters.push_back(painter);
    }
    gCalls.clear();
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"First", "Second", "Third"}));

    gCalls.clear();
    gToDisable = painters[1];
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"First", "Third"}));

    // Back in the list at its end.
    painters[1]->SetEnabled(true);
    gCalls.clear();
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"First", "Third", "Second"}));

    for (GameObject* gameObject : objects)
        DestroyObjectImmediate(gameObject);
    gCalls.clear();
    GetRenderManager().InvokeOnRenderObject();
    EXPECT_TRUE(gCalls.empty());
}
