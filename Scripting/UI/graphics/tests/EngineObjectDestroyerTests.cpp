// The UI framework's destroyer through the player loop (with the delayed calls that end a
// frame): in play a game object leaves its parent at once and goes at the frame's end; null
// and destroyed objects are ignored.
#include <gtest/gtest.h>

#include "Scripting/UI/core/EngineObjectDestroyer.h"
#include "Scripting/UI/core/tests/UIFixture.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/Transform.h"

namespace {

using VorlaEngine::UI::EngineObjectDestroyer;

class Destroyer : public UIFixture
{
protected:
    void SetUp() override
    {
        UIFixture::SetUp();
        LoadLevel({}, true);
    }
};

TEST_F(Destroyer, AGameObjectLeavesItsParentAtOnceAndGoesAtTheFramesEnd)
{
    ASSERT_TRUE(VorlaEngine::Application::get_isPlaying());
    ::GameObject* parent = MakeRect("Parent");
    const struct
    {
        const char* what;
        void (*destroy)(Ref<VorlaEngine::Object>);
        bool detached;
    } cases[] = {
        {"Destroy", &EngineObjectDestroyer::Destroy, true},
        {"DestroyNow", &EngineObjectDestroyer::DestroyNow, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ::GameObject* child = MakeRect("Child", parent);
        Ref<VorlaEngine::GameObject> managed = Rect(child)->get_gameObject();
        c.destroy(managed);
        EXPECT_TRUE(VorlaEngine::Object::op_Implicit(managed)) << "alive until the frame ends";
        EXPECT_EQ(c.detached, !VorlaEngine::Object::op_Implicit(managed->get_transform()->get_parent()));
        Frame();
        EXPECT_FALSE(VorlaEngine::Object::op_Implicit(managed));
        // Destroyed and null objects are ignored.
        c.destroy(managed);
        c.destroy(nullptr);
    }
}

} // namespace
