// Unused-asset collection from scripts: an engine object created by a script survives while
// a managed object reachable from the managed statics holds it, and goes once nothing does.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/objects/BaseObject.h"
#include "Scripting/VorlaEngine/Resources.h"
#include "Scripting/VorlaEngine/application/AsyncRequests.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/tests/ProbeScript.h"

namespace ManagedReferenceTests {

// A plain managed object between the statics and the texture.
class Holder : public System::Object
{
    TARNIC_CLASS(Holder, System::Object)
public:
    Ref<VorlaEngine::RenderTexture> texture;
};

// A class whose statics hold one texture directly and one through an array of holders.
class Keeper : public System::Object
{
    TARNIC_CLASS(Keeper, System::Object)
public:
    struct Statics
    {
        Ref<VorlaEngine::RenderTexture> direct;
        Ref<Array<Ref<Holder>>> holders;
    };
    static Statics& GetStatics()
    {
        TarnicClass* klass = StaticClass();
        TarnicEnsureStatics(klass);
        return *static_cast<Statics*>(klass->m_StaticFields);
    }
};

} // namespace ManagedReferenceTests

TARNIC_DEFINE_CLASS(ManagedReferenceTests::Holder, "ManagedReferenceTests", "Holder",
                    [](TarnicClassBuilder& b) { b.Field("texture", &ManagedReferenceTests::Holder::texture); })
TARNIC_DEFINE_CLASS(ManagedReferenceTests::Keeper, "ManagedReferenceTests", "Keeper", [](TarnicClassBuilder& b) {
    typedef ManagedReferenceTests::Keeper::Statics S;
    b.Statics<S>();
    TARNIC_STATIC_FIELD(b, S, direct);
    TARNIC_STATIC_FIELD(b, S, holders);
})

namespace ManagedReferenceTests {
namespace {

typedef ProbeLevelTest ManagedReferences;

int32_t IdOf(const Ref<VorlaEngine::RenderTexture>& texture)
{
    return static_cast<::Object*>(texture->GetNativeObjectPtr())->GetInstanceID();
}

TEST_F(ManagedReferences, ScriptMadeTexturesLiveWhileTheManagedStaticsReachThem)
{
    LoadProbes();
    int32_t direct = 0, held = 0, dropped = 0;
    InUpdate([&](EngineApiObjects::Probe&) {
        Keeper::Statics& s = Keeper::GetStatics();
        s.direct = TarnicNew<VorlaEngine::RenderTexture>(8, 8, 0, 0);
        s.holders = Array<Ref<Holder>>::New(3);
        s.holders[2] = TarnicNew<Holder>();
        s.holders[2]->texture = TarnicNew<VorlaEngine::RenderTexture>(8, 8, 0, 0);
        direct = IdOf(s.direct);
        held = IdOf(s.holders[2]->texture);
        dropped = IdOf(TarnicNew<VorlaEngine::RenderTexture>(8, 8, 0, 0));
    });
    auto unload = [&] {
        Ref<VorlaEngine::AsyncOperation> operation;
        InUpdate([&](EngineApiObjects::Probe&) { operation = VorlaEngine::Resources::UnloadUnusedAssets(); });
        // The collection runs on the loading thread; frames integrate it.
        for (int i = 0; i < 400 && !operation->get_isDone(); ++i) {
            Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(operation->get_isDone());
    };
    unload();
    EXPECT_NE(nullptr, ::Object::IDToPointer(direct)) << "held by a static field";
    EXPECT_NE(nullptr, ::Object::IDToPointer(held)) << "held through an array and a plain object";
    EXPECT_EQ(nullptr, ::Object::IDToPointer(dropped)) << "held by nothing";

    // Once the holder lets go, the next collection takes it.
    Keeper::GetStatics().holders[2]->texture = nullptr;
    unload();
    EXPECT_EQ(nullptr, ::Object::IDToPointer(held));
    EXPECT_NE(nullptr, ::Object::IDToPointer(direct));
    Keeper::GetStatics().direct = nullptr;
    Keeper::GetStatics().holders = nullptr;
    unload();
    EXPECT_EQ(nullptr, ::Object::IDToPointer(direct));
}

} // namespace
} // namespace ManagedReferenceTests
