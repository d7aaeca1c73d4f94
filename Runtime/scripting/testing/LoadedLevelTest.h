// Test helper: a fixture whose script components go through the paths the player takes. A
// GameObject with a transform and script components is written to "level0" (then "level1",
// ...) by the serialized-file writer and loaded through the scene manager and the awake
// queue; frames run the player loop on a fake clock. Header-only, for the test programs
// that start the managed domain.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/scenes/RuntimeSceneManager.h"
#include "Runtime/objects/scenes/Scene.h"
#include "Runtime/objects/scenes/SceneLoadMode.h"
#include "Runtime/objects/scenes/SceneManagerHooks.h"
#include "Runtime/objects/time/RealClock.h"
#include "Runtime/objects/time/TimeManager.h"
#include "Runtime/player/loop/PlayerLoop.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/behaviour/ScriptBehaviour.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/testing/ScriptLevelFile.h"
#include "Runtime/serialization/PersistentManager.h"

class LoadedLevelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One persistent manager for the program: a new one would hand out the instance ids
        // of objects that other tests' files left alive.
        if (GetPersistentManagerPtr() == nullptr)
            CreatePersistentManager();
        s_Now = 10.0;
        SetRealClockSource(&FakeClock);
        m_Time = static_cast<TimeManager*>(CreateObjectByClassID(5, 0, kMemLabelBaseObject, kCreateAndRegister));
        m_Time->Reset();
        m_Time->ResetTime(true);
        // Frames advance game time by their whole real time.
        m_Time->SetMaximumDeltaTime(10.0f);
        SetManagerInContext(ManagerContext::kTimeManager, m_Time);
        Frame();
    }
    void TearDown() override
    {
        for (int32_t id : m_Roots) {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        }
        UnloadAll();
        SetManagerInContext(ManagerContext::kTimeManager, nullptr);
        DestroySingleObject(m_Time);
        SetRealClockSource(nullptr);
    }

    // One iteration of the player loop, `seconds` after the last.
    void Frame(double seconds = 0.1)
    {
        s_Now += seconds;
        PlayerLoop();
    }

    // Runs when the level is written and its objects destroyed, right before it loads.
    virtual void BeforeLoad() {}

    // A GameObject with a transform and one script component of the class per entry,
    // written to "level0" (later loads: "level1", ...) and loaded; the loaded behaviours in order.
    std::vector<::ScriptBehaviour*> LoadLevel(const std::vector<ScriptingClassPtr>& classes, bool enabled,
                                              const LoadedLevelOptions& options = LoadedLevelOptions())
    {
        const std::string path = m_Folder / (m_Loads == 0 ? std::string("level0") : "level" + std::to_string(m_Loads));
        ++m_Loads;
        EXPECT_TRUE(WriteScriptLevelFile(path, classes, enabled, options));
        BeforeLoad();
        Scene* scene = GetSceneManager()->LoadScene(("Assets/" + path + ".scene").c_str(), path.c_str(),
                                                    (m_Folder / "sharedassets0.assets").c_str(), SceneLoadToken{},
                                                    m_Loads, kSceneLoadAdditive);
        EXPECT_NE(nullptr, scene);
        m_Scenes.push_back(scene);
        m_Paths.push_back(path);
        std::vector<::ScriptBehaviour*> loaded;
        if (scene == nullptr || scene->GetFirstRoot() == nullptr)
            return loaded;
        GameObject* root = scene->GetFirstRoot()->GetGameObjectPtr();
        if (root == nullptr) {
            ADD_FAILURE() << "root without game object";
            return loaded;
        }
        for (size_t i = 0; i < root->GetComponentCount(); ++i) {
            if (root->GetComponentAtIndex(i)->GetClassID() == 114)
                loaded.push_back(static_cast<::ScriptBehaviour*>(root->GetComponentAtIndex(i)));
        }
        return loaded;
    }

    // Destroys the loaded scenes' objects and the files' other objects (their scripts): a
    // later persistent manager hands out the same instance ids again.
    void UnloadAll()
    {
        for (Scene* scene : m_Scenes)
            scene->DestroyAllRoots();
        m_Scenes.clear();
        for (const std::string& path : m_Paths) {
            dynamic_array<int32_t> ids(kMemLabelTempAlloc);
            GetPersistentManager().GetInstanceIDsLoadedFromPath(path.c_str(), ids);
            for (int32_t id : ids) {
                if (Object* object = Object::IDToPointer(id))
                    DestroyObjectImmediate(object);
            }
        }
        m_Paths.clear();
    }

    // Destroys the loaded scenes' own managers (render settings and the rest), which
    // unloading the roots leaves alive; those the context still points at are cleared there.
    void DestroyLevelManagers()
    {
        for (Scene* scene : m_Scenes) {
            for (int i = 0; i < Scene::kLevelManagerCount; ++i) {
                if (scene->GetLevelManager(i) == GetManagerPtrFromContext(ManagerContext::kSceneSettings + i))
                    SetManagerInContext(ManagerContext::kSceneSettings + i, nullptr);
            }
            scene->DestroyLevelManagers();
        }
    }

    // A live GameObject with one script component bound to the class.
    ::ScriptBehaviour* Add(ScriptingClassPtr klass)
    {
        GameObject* gameObject = CreateGameObjectWithTransform("Live");
        m_Roots.push_back(gameObject->GetInstanceID());
        EngineString error;
        return static_cast<::ScriptBehaviour*>(AddComponent(*gameObject, 114, klass, &error));
    }

    // The fake clock's time: the real time the player loop reads.
    static inline double s_Now = 0.0;
    static double FakeClock() { return s_Now; }

    TempFolder m_Folder;
    TimeManager* m_Time = nullptr;
    std::vector<int32_t> m_Roots;
    std::vector<Scene*> m_Scenes;
    std::vector<std::string> m_Paths;
    int m_Loads = 0;
};
