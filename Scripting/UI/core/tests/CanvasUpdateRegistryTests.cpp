// The canvas update registry through the player loop: probe elements record their calls at
// the will-render event of each frame.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Runtime/testing/LogCapture.h"
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace RegistryTests {

using VorlaEngine::UI::CanvasUpdateRegistry;
using VorlaEngine::UI::IRebuildableElement;
using VorlaEngine::UI::RebuildPhase;

std::vector<std::string> gCalls;
// Runs inside a probe's Rebuild (its name and the phase).
std::function<void(const std::string&, RebuildPhase)> gDuring;

const char* PhaseName(RebuildPhase phase)
{
    static const char* const kNames[] = {"BeforeLayout", "Layout", "AfterLayout", "BeforeRender", "LateBeforeRender"};
    return kNames[static_cast<int>(phase)];
}

class Probe final : public System::Object, public virtual IRebuildableElement
{
    TARNIC_CLASS(Probe, System::Object)
    void Rebuild(RebuildPhase phase) override
    {
        gCalls.push_back(Name() + " " + PhaseName(phase));
        if (gDuring)
            gDuring(Name(), phase);
        if (m_Throws)
            tarnic_raise_new_exception(System::InvalidOperationException::StaticClass(), "probe failed");
    }
    Ref<VorlaEngine::Transform> get_transform() override { return m_Transform; }
    void LayoutRebuildComplete() override { gCalls.push_back(Name() + " layout done"); }
    void GraphicRebuildComplete() override { gCalls.push_back(Name() + " graphic done"); }
    bool IsDestroyed() override { return m_Destroyed; }
    std::string Name() const { return std::string(1, static_cast<char>('A' + m_Id)); }

    int32_t m_Id;
    bool m_Destroyed;
    bool m_Throws;
    Ref<VorlaEngine::Transform> m_Transform;
};

} // namespace RegistryTests

TARNIC_DEFINE_CLASS(RegistryTests::Probe, "RegistryTests", "Probe", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, RegistryTests::Probe, VorlaEngine::UI::IRebuildableElement);
    TARNIC_FIELD(b, RegistryTests::Probe, m_Transform);
})

namespace RegistryTests {
namespace {

typedef std::vector<std::string> Calls;

class Registry : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        gCalls.clear();
        gDuring = nullptr;
    }
    void TearDown() override
    {
        gDuring = nullptr;
        m_Probes.clear();
        UIFixture::TearDown();
    }
    // Probe i ('A' + i) on a new UI object under parent's.
    Ref<Probe> MakeProbe(::GameObject* object)
    {
        Ref<Probe> probe = TarnicNew<Probe>();
        probe->m_Id = static_cast<int32_t>(m_Probes.size());
        probe->m_Transform = Rect(object);
        m_Probes.push_back(probe);
        return probe;
    }
    // The calls of one frame.
    Calls RunFrame()
    {
        gCalls.clear();
        Frame();
        Calls calls = gCalls;
        gCalls.clear();
        return calls;
    }
    std::vector<Ref<Probe>> m_Probes;
};

TEST_F(Registry, QueuedTwiceRebuildsOncePerPhaseAndParentsComeFirst)
{
    ::GameObject* root = MakeRect("Root");
    ::GameObject* child = MakeRect("Child", root);
    ::GameObject* grandchild = MakeRect("Grandchild", child);
    Ref<Probe> deep = MakeProbe(grandchild); // A
    Ref<Probe> top = MakeProbe(root);        // B
    Ref<Probe> middle = MakeProbe(child);    // C
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(deep);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(middle);
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForLayoutRebuild(deep));
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(top);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(deep);
    EXPECT_FALSE(CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(deep));
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(top);
    const Calls expected = {"B BeforeLayout", "C BeforeLayout", "A BeforeLayout",     "B Layout",
                            "C Layout",       "A Layout",       "B AfterLayout",      "C AfterLayout",
                            "A AfterLayout",  "B layout done",  "C layout done",      "A layout done",
                            "A BeforeRender", "B BeforeRender", "A LateBeforeRender", "B LateBeforeRender",
                            "A graphic done", "B graphic done"};
    EXPECT_EQ(expected, RunFrame());
    EXPECT_TRUE(RunFrame().empty()) << "the queues are empty after the update";
}

TEST_F(Registry, QueueingDuringThePasses)
{
    ::GameObject* root = MakeRect("Root");
    Ref<Probe> a = MakeProbe(root);
    Ref<Probe> late = MakeProbe(root); // B
    Ref<Probe> c = MakeProbe(root);
    LogCapture log(LogCapture::kConsoleSilenced);
    bool refused = false;
    gDuring = [&](const std::string& name, RebuildPhase phase) {
        // Queued for layout from the layout pass: visited later in the same phase.
        if (name == "A" && phase == RebuildPhase::Layout)
            CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(late);
        // Queued for the graphic pass from inside it: refused with an error.
        if (name == "C" && phase == RebuildPhase::BeforeRender)
            refused = !CanvasUpdateRegistry::TryRegisterCanvasElementForGraphicRebuild(late);
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(a);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(c);
    const Calls expected = {"A BeforeLayout",     "A Layout",      "B Layout",      "A AfterLayout",
                            "B AfterLayout",      "A layout done", "B layout done", "C BeforeRender",
                            "C LateBeforeRender", "C graphic done"};
    EXPECT_EQ(expected, RunFrame());
    EXPECT_TRUE(refused);
    EXPECT_EQ(1, log.Count("cannot be queued for a graphic rebuild during the graphic pass"));
    gDuring = nullptr;
    EXPECT_TRUE(RunFrame().empty()) << "the refused element was not queued for the next frame either";
}

TEST_F(Registry, UnregisteringDuringTheLayoutPassKeepsItInTheLayoutQueueOnly)
{
    ::GameObject* root = MakeRect("Root");
    Ref<Probe> a = MakeProbe(root);
    LogCapture log(LogCapture::kConsoleSilenced);
    gDuring = [&](const std::string&, RebuildPhase phase) {
        if (phase == RebuildPhase::BeforeLayout)
            CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(a);
    };
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(a);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(a);
    const Calls expected = {"A BeforeLayout", "A graphic done", "A Layout", "A AfterLayout", "A layout done"};
    EXPECT_EQ(expected, RunFrame());
    EXPECT_EQ(1, log.Count("cannot be unregistered while its pass runs"));
}

TEST_F(Registry, DestroyedElementsAreSweptAndAThrowingRebuildIsLogged)
{
    ::GameObject* root = MakeRect("Thrower");
    Ref<Probe> gone = MakeProbe(root);    // A
    Ref<Probe> thrower = MakeProbe(root); // B
    Ref<Probe> next = MakeProbe(root);    // C
    thrower->m_Throws = true;
    LogCapture log(LogCapture::kConsoleSilenced);
    CanvasUpdateRegistry::RegisterCanvasElementForLayoutRebuild(gone);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(thrower);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(next);
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(gone);
    gone->m_Destroyed = true;
    const Calls calls = RunFrame();
    const Calls expected = {"A layout done",      "A graphic done",     "B BeforeRender", "C BeforeRender",
                            "B LateBeforeRender", "C LateBeforeRender", "B graphic done", "C graphic done"};
    EXPECT_EQ(expected, calls);
    const std::vector<std::string> problems = log.Problems();
    EXPECT_EQ(2u, problems.size());
    for (const std::string& problem : problems)
        EXPECT_NE(std::string::npos, problem.find("probe failed")) << problem;
}

} // namespace
} // namespace RegistryTests
