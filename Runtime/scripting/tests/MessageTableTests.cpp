// Message tables of script classes, shared script caches, script type errors and the
// method-name cache.
#include <gtest/gtest.h>

#include <string>
#include <unordered_map>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/collections/TarnicEnumerable.h"
#include "Runtime/objects/behaviour/ScriptingHooks.h"
#include "Runtime/objects/gameobject/ComponentAdding.h"
#include "Runtime/objects/gameobject/Destruction.h"
#include "Runtime/objects/gameobject/GameObject.h"
#include "Runtime/objects/managers/ManagerContext.h"
#include "Runtime/objects/messages/MessageHandlerRegistration.h"
#include "Runtime/objects/messages/MessageRegistry.h"
#include "Runtime/scripting/ScriptAsset.h"
#include "Runtime/scripting/ScriptAssetCache.h"
#include "Runtime/scripting/ScriptMethodNameCache.h"
#include "Runtime/scripting/ScriptingManager.h"
#include "Runtime/scripting/bindings/ScriptBehaviourPropertyBinding.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"
#include "Runtime/scripting/tests/ScriptingTestSupport.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/VorlaEngine/EngineObjects.h"

namespace MessageScripts {

using System::Collections::IEnumerator;
using VorlaEngine::ScriptBehaviour;

class Base : public ScriptBehaviour
{
    TARNIC_CLASS(Base, ScriptBehaviour)
    void Update() {}
};

class Derived : public Base
{
    TARNIC_CLASS(Derived, Base)
    void Update() {}
};

class Mixed : public ScriptBehaviour
{
    TARNIC_CLASS(Mixed, ScriptBehaviour)
    Ref<IEnumerator> Start() { return nullptr; }
    Ref<IEnumerator> Update() { return nullptr; }
    void Awake(int32_t) {}
    void OnCollisionEnter(Ref<VorlaEngine::Collision>) {}
    void OnAudioFilterRead(Ref<Array<float>>) {}
};

class Plain : public ScriptBehaviour
{
    TARNIC_CLASS(Plain, ScriptBehaviour)
    void OnCollisionEnter() {}
    void OnAudioFilterRead(Ref<Array<float>>, int32_t) {}
};

class WrongParameter : public ScriptBehaviour
{
    TARNIC_CLASS(WrongParameter, ScriptBehaviour)
    void OnCollisionEnter(int32_t) {}
};

class Unfinished : public ScriptBehaviour
{
    TARNIC_CLASS(Unfinished, ScriptBehaviour)
    virtual void Fly() = 0;
};

class Colliding : public System::Object
{
    TARNIC_CLASS(Colliding, System::Object)
};

} // namespace MessageScripts

TARNIC_DEFINE_CLASS(MessageScripts::Base, "MessageScripts", "Base",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, MessageScripts::Base, Update); })
TARNIC_DEFINE_CLASS(MessageScripts::Derived, "MessageScripts", "Derived",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, MessageScripts::Derived, Update); })
TARNIC_DEFINE_CLASS(MessageScripts::Mixed, "MessageScripts", "Mixed", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, MessageScripts::Mixed, Start);
    TARNIC_METHOD(b, MessageScripts::Mixed, Update);
    TARNIC_METHOD(b, MessageScripts::Mixed, Awake);
    TARNIC_METHOD(b, MessageScripts::Mixed, OnCollisionEnter);
    TARNIC_METHOD(b, MessageScripts::Mixed, OnAudioFilterRead);
})
TARNIC_DEFINE_CLASS(MessageScripts::Plain, "MessageScripts", "Plain", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, MessageScripts::Plain, OnCollisionEnter);
    TARNIC_METHOD(b, MessageScripts::Plain, OnAudioFilterRead);
})
TARNIC_DEFINE_CLASS(MessageScripts::WrongParameter, "MessageScripts", "WrongParameter",
                    [](TarnicClassBuilder& b) { TARNIC_METHOD(b, MessageScripts::WrongParameter, OnCollisionEnter); })
TARNIC_DEFINE_CLASS(MessageScripts::Unfinished, "MessageScripts", "Unfinished", TarnicNoMembers)

namespace {

// Two method names with one 32-bit name hash, found by a birthday search.
struct CollidingNames
{
    std::string first;
    std::string second;
};

const CollidingNames& FindCollidingNames()
{
    static const CollidingNames names = [] {
        std::unordered_map<uint32_t, std::string> seen;
        for (uint32_t i = 0;; ++i) {
            std::string name = "Method" + std::to_string(i);
            auto inserted = seen.emplace(ScriptMethodNameHash(name.c_str()), name);
            if (!inserted.second)
                return CollidingNames{inserted.first->second, name};
        }
    }();
    return names;
}

} // namespace

TARNIC_DEFINE_CLASS(MessageScripts::Colliding, "MessageScripts", "Colliding", [](TarnicClassBuilder& b) {
    b.MethodWithoutCode(FindCollidingNames().first.c_str(), 0, 0);
    b.MethodWithoutCode(FindCollidingNames().second.c_str(), 1, 0);
})

namespace message_table_tests {

using namespace MessageScripts;

namespace {

int EngineMessageSlot(const char* name)
{
    return kMessageSlotCount + GetMessageSupportTable()->FindMessageID(name);
}

ScriptingMethodPtr MethodOf(ScriptingClassPtr klass, const char* name)
{
    return ManagedClassFindMethodByNameAndCount(klass, name, -1, kManagedSearchThisClassOnly);
}

TEST(MessageTables, SlotsSignaturesAndScriptErrors)
{
    const int collision = EngineMessageSlot("OnCollisionEnter");
    const int filter = kSlotOnAudioFilterRead;
    struct Case
    {
        ScriptingClassPtr klass;
        std::vector<std::pair<int, ScriptingMethodPtr>> slots; // expected, others empty
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {Derived::StaticClass(), {{kSlotUpdate, MethodOf(Derived::StaticClass(), "Update")}}, {}},
        {Mixed::StaticClass(),
         {{kSlotCoroutineStart, MethodOf(Mixed::StaticClass(), "Start")},
          {collision, MethodOf(Mixed::StaticClass(), "OnCollisionEnter")}},
         {"Script error (Mixed): Update() can not be a coroutine.",
          "Script error (Mixed): Awake() can not take parameters.",
          "Script error (Mixed): OnAudioFilterRead.\nThe function must have exactly 2 parameters.\nThe function will "
          "be ignored."}},
        {Plain::StaticClass(),
         {{collision, MethodOf(Plain::StaticClass(), "OnCollisionEnter")},
          {filter, MethodOf(Plain::StaticClass(), "OnAudioFilterRead")}},
         {}},
        {WrongParameter::StaticClass(),
         {},
         {"Script error: OnCollisionEnter\nThis message parameter has to be of type: \nThe message will be "
          "ignored."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ManagedClassGetName(c.klass));
        LogCapture capture;
        ScriptAssetCache* cache = ScriptAssetCache::BuildMessageTable(c.klass, nullptr);
        EXPECT_EQ(cache->scriptType, kScriptTypeScriptBehaviour);
        ASSERT_EQ(cache->methods.size(),
                  kMessageSlotCount + static_cast<size_t>(GetMessageSupportTable()->GetMessageCount()));
        for (size_t slot = 0; slot < cache->methods.size(); ++slot) {
            ScriptingMethodPtr expected = nullptr;
            for (const auto& s : c.slots)
                if (s.first == static_cast<int>(slot))
                    expected = s.second;
            EXPECT_EQ(cache->methods[slot], expected) << "slot " << slot;
        }
        const std::vector<LogCapture::Report> entries = capture.Take();
        ASSERT_EQ(entries.size(), c.errors.size());
        for (size_t i = 0; i < c.errors.size(); ++i) {
            EXPECT_EQ(entries[i].message, c.errors[i]);
            EXPECT_EQ(entries[i].logType, 0); // error
        }
        cache->Release();
    }
}

// A program without a scripting manager (a tool or test loading a level that holds
// script behaviours) builds tables without the common classes instead of reading null.
TEST(MessageTables, BuiltWithoutAScriptingManager)
{
    Object* manager = GetManagerFromContext(ManagerContext::kScriptAssemblyManager);
    ASSERT_NE(manager, nullptr);
    SetManagerInContext(ManagerContext::kScriptAssemblyManager, nullptr);
    for (ScriptingClassPtr klass : {Derived::StaticClass(), Mixed::StaticClass(), Plain::StaticClass()}) {
        SCOPED_TRACE(ManagedClassGetName(klass));
        LogCapture capture;
        ScriptAssetCache* cache = GetOrBuildScriptCache(klass, nullptr);
        ASSERT_NE(cache, nullptr);
        EXPECT_EQ(cache->scriptType, kScriptTypeScriptBehaviour);
        EXPECT_EQ(cache->methods[kSlotOnAudioFilterRead], nullptr);
        if (klass == Derived::StaticClass()) {
            EXPECT_EQ(cache->methods[kSlotUpdate], MethodOf(klass, "Update"));
        }
        cache->Release();
    }
    SetManagerInContext(ManagerContext::kScriptAssemblyManager, manager);
}

TEST(MessageTables, ScriptsOfOneClassShareOneCache)
{
    ScriptAsset* first = CreateScriptAssetForClass(Plain::StaticClass());
    ScriptAsset* second = CreateScriptAssetForClass(Plain::StaticClass());
    ASSERT_NE(first->GetCache(), nullptr);
    EXPECT_EQ(first->GetCache(), second->GetCache());
    EXPECT_EQ(first->GetCache()->referenceCount.load(), 3);
    EXPECT_EQ(GetScriptingManager()->FindScriptCache(Plain::StaticClass()), first->GetCache());
    // The first in instance-id order.
    ScriptAsset* lower = first->GetInstanceID() < second->GetInstanceID() ? first : second;
    EXPECT_EQ(GetScriptingManager()->FindScriptByClass(Plain::StaticClass()), lower);
    EXPECT_EQ(GetScriptingManager()->FindScriptByClassName("Plain"), lower);
    EXPECT_EQ(first->GetFullClassName(), "MessageScripts.Plain");
    // The object model reaches scripts through the scripting table.
    const ScriptingHooks& hooks = GetScriptingHooks();
    EXPECT_EQ(hooks.scriptGetClass(first), Plain::StaticClass());
    EXPECT_EQ(hooks.scriptTypeCode(first), kScriptTypeScriptBehaviour);
    EXPECT_STREQ(hooks.scriptName(first), "Plain");
    EXPECT_EQ(hooks.findScriptForClass(Plain::StaticClass()), lower);
    EXPECT_EQ(hooks.findScriptByClassName("Plain"), lower);
    DestroySingleObject(first);
    EXPECT_EQ(second->GetCache()->referenceCount.load(), 2);
    DestroySingleObject(second);
    EXPECT_EQ(GetScriptingManager()->FindScriptCache(Plain::StaticClass()), nullptr);
    EXPECT_EQ(GetScriptingManager()->FindScriptByClassName("Plain"), nullptr);
}

TEST(MessageTables, ScriptTypesOfUnusableClasses)
{
    struct Case
    {
        ScriptingClassPtr klass;
        int32_t type;
        const char* text;
    } cases[] = {
        {Unfinished::StaticClass(), kScriptTypeClassIsAbstract,
         "The class named 'Unfinished' is abstract. The script class can't be abstract!"},
        {Colliding::StaticClass(), kScriptTypeNotScriptBase,
         "The class named 'Colliding' is not derived from ScriptBehaviour or ManagedAsset!"},
        {nullptr, kScriptTypeNoClass, "The referenced script on this Behaviour is missing!"},
    };
    for (const Case& c : cases) {
        ScriptAssetCache* cache = ScriptAssetCache::BuildMessageTable(c.klass, nullptr);
        EXPECT_EQ(cache->scriptType, c.type);
        EXPECT_TRUE(cache->methods.empty());
        EXPECT_EQ(DescribeScriptTypeError(cache->scriptType, c.klass != nullptr ? ManagedClassGetName(c.klass) : ""),
                  c.text);
        cache->Release();
    }
    EXPECT_EQ(DescribeScriptTypeError(kScriptTypeClassNotFound, ""), "The class named 'Unknown' does not exist!");
    EXPECT_EQ(DescribeScriptTypeError(0, "X"), "");
}

TEST(MessageTables, NamesWithOneHashKeepTheirOwnMethods)
{
    const CollidingNames& names = FindCollidingNames();
    ASSERT_EQ(ScriptMethodNameHash(names.first.c_str()), ScriptMethodNameHash(names.second.c_str()));
    ScriptingClassPtr klass = Colliding::StaticClass();
    ScriptingMethodPtr first = GetMethodByNameCached(klass, names.first.c_str());
    ScriptingMethodPtr second = GetMethodByNameCached(klass, names.second.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(ManagedMethodGetName(first), names.first.c_str());
    EXPECT_STREQ(ManagedMethodGetName(second), names.second.c_str());
    EXPECT_EQ(GetMethodByNameCached(klass, names.first.c_str()), first);
    EXPECT_EQ(GetMethodByNameCached(klass, "Absent"), nullptr);
}

TEST(MessageTables, EnabledBindingThresholds)
{
    GameObject& gameObject = *CreateGameObjectWithTransform("animated");
    TestCamera& camera = *static_cast<TestCamera*>(AddComponent(gameObject, TestCamera::kClassID, nullptr, nullptr));
    camera.SetEnabled(true);
    const struct
    {
        float value;
        bool enabled;
    } cases[] = {{0.0005f, false}, {-0.5f, true}, {0.0f, false}, {0.5f, true}, {-0.0005f, false}};
    for (const auto& c : cases) {
        SetBehaviourEnabledBindingValue(camera, c.value);
        EXPECT_EQ(camera.GetEnabled(), c.enabled) << c.value;
        EXPECT_EQ(GetBehaviourEnabledBindingValue(camera), c.enabled ? 1.0f : 0.0f);
    }
    EXPECT_TRUE(IsBehaviourEnabledBindingAttribute("m_Enabled", false));
    EXPECT_FALSE(IsBehaviourEnabledBindingAttribute("m_Enabled", true));
    EXPECT_EQ(GetBehaviourEnabledBindingValueType(), 100001);
    DestroyObjectImmediate(&gameObject, true);
}

} // namespace

} // namespace message_table_tests
