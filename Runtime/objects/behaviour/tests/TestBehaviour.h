// A concrete behaviour for the tests: it joins one chosen update list under a key and
// records every call it receives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "Runtime/objects/behaviour/Behaviour.h"
#include "Runtime/objects/behaviour/BehaviourManager.h"

class TestBehaviour : public Behaviour
{
    VORLA_OBJECT_CLASS(TestBehaviour, Behaviour, 7)

public:
    TestBehaviour(MemoryLabel label, CreationMode mode) : Behaviour(label, mode), m_Node(this) {}

    void Update() override { Record("Update"); }
    void FixedUpdate() override { Record("FixedUpdate"); }
    void LateUpdate() override { Record("LateUpdate"); }
    void AwakeAfterLoad(int mode) override
    {
        s_Calls.push_back(std::string(label) + ".Awake" + std::to_string(mode));
        Behaviour::AwakeAfterLoad(mode);
    }
    void Deactivate(int mode) override
    {
        s_Calls.push_back(std::string(label) + ".Deactivate" + std::to_string(mode));
        if (onDeactivate)
            onDeactivate(*this);
        Behaviour::Deactivate(mode);
    }

    BehaviourListNode& GetNode() { return m_Node; }

    // Configuration of a test.
    int key = 0;
    const char* label = "";
    BaseBehaviourManager* list = nullptr; // null: the BehaviourManager
    std::function<void(TestBehaviour&)> onUpdate;
    std::function<void(TestBehaviour&)> onDeactivate;
    int joins = 0;
    int leaves = 0;

    // Every call of every test behaviour, as "label.Call".
    static std::vector<std::string> s_Calls;

protected:
    void JoinUpdateManager() override
    {
        ++joins;
        (list != nullptr ? *list : GetBehaviourManager()).AddBehaviour(m_Node, key);
    }
    void LeaveUpdateManager() override
    {
        ++leaves;
        m_Node.RemoveFromList();
    }

private:
    void Record(const char* call)
    {
        s_Calls.push_back(std::string(label) + "." + call);
        if (onUpdate)
            onUpdate(*this);
    }

    BehaviourListNode m_Node;
};

void RegisterTestBehaviourClass();
