// The fixture of the lifecycle tests: GameObjects made through the creation entry points
// and destroyed through the destruction entry point, script objects of fake classes, and
// a clean scripting table and probe record for every test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/lifecycle/tests/StandInClasses.h"

class LifecycleTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        Probe::s_Calls.clear();
        ScriptComponentPart::s_OnBind = nullptr;
    }
    void TearDown() override
    {
        ScriptComponentPart::s_OnBind = nullptr;
        for (int32_t id : m_GameObjects) {
            Object* object = Object::IDToPointer(id);
            if (object != nullptr && GetParent(*static_cast<GameObject*>(object)) == nullptr)
                DestroyObjectImmediate(object, true);
        }
        RemoveTestScriptingBridge();
        for (TestScript* script : m_Scripts)
            DestroySingleObject(script);
    }

    static GameObject* GetParent(GameObject& gameObject)
    {
        Transform* transform = gameObject.GetTransform();
        return transform != nullptr && transform->GetParent() != nullptr ? transform->GetParent()->GetGameObjectPtr()
                                                                         : nullptr;
    }
    // An active GameObject with a Transform, under the parent when one is given.
    GameObject& Make(const char* name, GameObject* parent = nullptr, uint16_t tag = 0)
    {
        GameObject* object = CreateGameObjectWithTransform(name);
        if (parent != nullptr)
            object->GetTransform()->SetParent(parent->GetTransform(), false);
        if (tag != 0)
            object->SetTag(tag);
        m_GameObjects.push_back(object->GetInstanceID());
        return *object;
    }
    // A GameObject without components.
    GameObject& MakeEmpty(const char* name)
    {
        GameObject* object = CreateGameObject(name, nullptr);
        m_GameObjects.push_back(object->GetInstanceID());
        return *object;
    }
    template <class T> T& Add(GameObject& gameObject)
    {
        EngineString error;
        Component* component = AddComponent(gameObject, T::kClassID, nullptr, &error);
        EXPECT_NE(component, nullptr) << error.c_str();
        return *static_cast<T*>(component);
    }
    Probe& AddProbe(GameObject& gameObject, const char* label)
    {
        Probe& probe = Add<Probe>(gameObject);
        probe.label = label;
        return probe;
    }
    TestScript& Script(const FakeScriptClass& klass)
    {
        TestScript* script = static_cast<TestScript*>(
            CreateObjectByClassID(TestScript::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister));
        script->scriptClass = &klass;
        script->SetName(klass.name);
        m_Scripts.push_back(script);
        return *script;
    }
    static bool Alive(const Object* object, int32_t id) { return Object::IDToPointer(id) == object; }

    std::vector<int32_t> m_GameObjects;
    std::vector<TestScript*> m_Scripts;
};
