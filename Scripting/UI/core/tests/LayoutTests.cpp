// The layout contract through the player loop: marking finds the layout root, the registry's
// layout phase runs the four sweeps, and the size queries apply the priority rule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/core/LayoutInterfaces.h"
#include "Scripting/UI/core/LayoutRebuilder.h"
#include "Scripting/UI/core/LayoutSizeQuery.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/UI/layout/LayoutElement.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"

namespace LayoutTests {

std::vector<std::string> gSweeps;

std::string NameOf(VorlaEngine::Component* component)
{
    return tarnic_string_to_utf8(component->get_gameObject()->get_name().Get());
}

class Source final : public VorlaEngine::ScriptBehaviour, public virtual VorlaEngine::UI::ILayoutSizeSource
{
    TARNIC_CLASS(Source, VorlaEngine::ScriptBehaviour)
    void ComputeHorizontalInput() override { gSweeps.push_back("size H " + NameOf(this)); }
    void ComputeVerticalInput() override { gSweeps.push_back("size V " + NameOf(this)); }
    float get_minWidth() override { return m_Min; }
    float get_preferredWidth() override { return m_Preferred; }
    float get_flexibleWidth() override { return -1; }
    float get_minHeight() override { return -1; }
    float get_preferredHeight() override { return -1; }
    float get_flexibleHeight() override { return -1; }
    int32_t get_layoutPriority() override { return m_Priority; }
    float m_Min;
    float m_Preferred;
    int32_t m_Priority;
};

class Group final : public VorlaEngine::ScriptBehaviour,
                    public virtual VorlaEngine::UI::ILayoutChildDriver,
                    public virtual VorlaEngine::UI::ILayoutSizeSource
{
    TARNIC_CLASS(Group, VorlaEngine::ScriptBehaviour)
    void ApplyHorizontalLayout() override { gSweeps.push_back("drive H " + NameOf(this)); }
    void ApplyVerticalLayout() override { gSweeps.push_back("drive V " + NameOf(this)); }
    void ComputeHorizontalInput() override { gSweeps.push_back("size H " + NameOf(this)); }
    void ComputeVerticalInput() override { gSweeps.push_back("size V " + NameOf(this)); }
    float get_minWidth() override { return -1; }
    float get_preferredWidth() override { return -1; }
    float get_flexibleWidth() override { return -1; }
    float get_minHeight() override { return -1; }
    float get_preferredHeight() override { return -1; }
    float get_flexibleHeight() override { return -1; }
    int32_t get_layoutPriority() override { return 0; }
};

class Fitter final : public VorlaEngine::ScriptBehaviour, public virtual VorlaEngine::UI::ILayoutSelfDriver
{
    TARNIC_CLASS(Fitter, VorlaEngine::ScriptBehaviour)
    void ApplyHorizontalLayout() override { gSweeps.push_back("fit H " + NameOf(this)); }
    void ApplyVerticalLayout() override { gSweeps.push_back("fit V " + NameOf(this)); }
};

} // namespace LayoutTests

using namespace LayoutTests;
using namespace VorlaEngine::UI;

TARNIC_DEFINE_CLASS(Source, "LayoutTests", "Source", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Source, ILayoutSizeSource);
    TARNIC_FIELD(b, Source, m_Min);
    TARNIC_FIELD(b, Source, m_Preferred);
    TARNIC_FIELD(b, Source, m_Priority);
})
TARNIC_DEFINE_CLASS(Group, "LayoutTests", "Group", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Group, ILayoutChildDriver);
    TARNIC_IMPLEMENTS(b, Group, ILayoutDriver);
    TARNIC_IMPLEMENTS(b, Group, ILayoutSizeSource);
})
TARNIC_DEFINE_CLASS(Fitter, "LayoutTests", "Fitter", [](TarnicClassBuilder& b) {
    TARNIC_IMPLEMENTS(b, Fitter, ILayoutSelfDriver);
    TARNIC_IMPLEMENTS(b, Fitter, ILayoutDriver);
})

namespace LayoutTests {
namespace {

class Layout : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        Frame(); // empties the queues
        gSweeps.clear();
    }
    static Ref<CanvasUpdateRegistry::Queue> Queue() { return CanvasUpdateRegistry::get_instance()->m_LayoutQueue; }
    Ref<Source> AddSource(::GameObject* object, float min, float preferred, int32_t priority)
    {
        Ref<Source> source = AddScript<Source>(object);
        source->m_Min = min;
        source->m_Preferred = preferred;
        source->m_Priority = priority;
        return source;
    }
};

TEST_F(Layout, MarkingQueuesTheOutermostGroupOnceAndTheSweepsRunInOrder)
{
    ::GameObject* outer = MakeRect("H");
    ::GameObject* inner = MakeRect("V", outer);
    ::GameObject* text = MakeRect("Text", inner);
    ::GameObject* bare = MakeRect("Bare", text); // no source: its subtree is not visited
    AddSource(MakeRect("Hidden", bare), -1, -1, 0);
    AddScript<Group>(outer);
    AddScript<Group>(inner);
    AddScript<Fitter>(inner);
    AddSource(text, -1, -1, 0);
    ::GameObject* alone = MakeRect("Alone");
    AddSource(alone, -1, -1, 0);

    LayoutRebuilder::MarkLayoutForRebuild(Rect(alone));
    EXPECT_EQ(0, Queue()->get_Count()) << "no driver and no group parent";

    Ref<LayoutRebuilder::Pool> pool = LayoutRebuilder::GetStatics().s_Rebuilders;
    const int32_t active = pool->get_countActive();
    LayoutRebuilder::MarkLayoutForRebuild(Rect(text));
    LayoutRebuilder::MarkLayoutForRebuild(Rect(inner));
    ASSERT_EQ(1, Queue()->get_Count());
    EXPECT_EQ(Rect(outer).Get(), Queue()->get_Item(0)->get_transform().Get());
    EXPECT_EQ(active + 1, pool->get_countActive()) << "the second back in the pool";

    Frame();
    const std::vector<std::string> expected = {"size H Text", "size H V",  "size H H",    "drive H H",
                                               "fit H V",     "drive H V", "size V Text", "size V V",
                                               "size V H",    "drive V H", "fit V V",     "drive V V"};
    EXPECT_EQ(expected, gSweeps);
    EXPECT_EQ(0, Queue()->get_Count());
}

TEST_F(Layout, ThePriorityRuleAndDisabledElements)
{
    struct Spec
    {
        float min, preferred;
        int32_t priority;
    };
    struct Row
    {
        const char* name;
        bool element;
        float elementPreferred;
        bool elementEnabled;
        std::vector<Spec> sources;
        float preferredWidth;
        float minWidth;
    };
    const std::vector<Row> rows = {
        {"the element's 50 beats 200 at priority 0", true, 50, true, {{-1, 200, 0}}, 50, 0},
        {"the element's -1 sets nothing", true, -1, true, {{-1, 200, 0}}, 200, 0},
        {"a disabled element does not count", true, 50, false, {{-1, 200, 0}}, 200, 0},
        {"equal priorities: the larger", false, 0, true, {{-1, 30, 0}, {-1, 80, 0}}, 80, 0},
        {"a minimum above the preferred wins", false, 0, true, {{100, 30, 0}, {0, 80, 0}}, 100, 100},
        {"nothing usable: 0", false, 0, true, {{-1, -1, 0}}, 0, 0},
        {"a higher priority wins though smaller", false, 0, true, {{-1, 80, 0}, {20, 30, 1}, {90, -1, 0}}, 30, 20},
    };
    for (const Row& row : rows) {
        ::GameObject* object = MakeRect(row.name);
        for (const Spec& spec : row.sources)
            AddSource(object, spec.min, spec.preferred, spec.priority);
        if (row.element) {
            Ref<LayoutElement> element = AddScript<LayoutElement>(object);
            element->set_preferredWidth(row.elementPreferred);
            element->set_enabled(row.elementEnabled);
        }
        EXPECT_EQ(row.preferredWidth, LayoutSizeQuery::PreferredWidthOf(Rect(object))) << row.name;
        EXPECT_EQ(row.minWidth, LayoutSizeQuery::MinWidthOf(Rect(object))) << row.name;
        // The three of an axis from one query, as the layout groups ask for them.
        float min = -1, preferred = -1, flexible = -1;
        LayoutSizeQuery::SizesOf(Rect(object), 0, min, preferred, flexible);
        EXPECT_EQ(row.minWidth, min) << row.name;
        EXPECT_EQ(row.preferredWidth, preferred) << row.name;
        EXPECT_EQ(LayoutSizeQuery::FlexibleWidthOf(Rect(object)), flexible) << row.name;
        LayoutSizeQuery::SizesOf(Rect(object), 1, min, preferred, flexible);
        EXPECT_EQ(LayoutSizeQuery::MinHeightOf(Rect(object)), min) << row.name;
        EXPECT_EQ(LayoutSizeQuery::PreferredHeightOf(Rect(object)), preferred) << row.name;
    }
    Ref<ILayoutSizeSource> source;
    EXPECT_EQ(0.0f,
              LayoutSizeQuery::ResolveLayoutValue(nullptr, LayoutSizeQuery::GetStatics().preferredWidth, 5.0f, source));
    EXPECT_FALSE(source);

    // A disabled element is not swept either; an enabled one is marked by its setters.
    ::GameObject* group = MakeRect("Group");
    AddScript<Group>(group);
    ::GameObject* child = MakeRect("Child", group);
    Ref<LayoutElement> element = AddScript<LayoutElement>(child);
    Frame();
    element->set_minWidth(10);
    EXPECT_EQ(1, Queue()->get_Count()) << "a changed value marks the layout";
    Frame();
    element->set_minWidth(10);
    EXPECT_EQ(0, Queue()->get_Count()) << "an unchanged value marks nothing";
}

} // namespace
} // namespace LayoutTests
