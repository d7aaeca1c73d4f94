// The render step of the player loop on a device that records its frame calls: a valid
// device renders, begins, ends and presents the main display's frame, an invalid one is
// given the chance to recover, and the end-of-frame delayed calls run after the present.
#include "Runtime/player/loop/tests/PlayerLoopFixture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/null/GfxDeviceNull.h"
#include "Runtime/objects/gameobject/GameObject.h"

namespace {

class FrameDevice : public GfxDeviceNull
{
public:
    bool IsValidState() override
    {
        TestBehaviour::s_Calls.push_back("IsValidState");
        return valid;
    }
    bool HandleInvalidState() override
    {
        TestBehaviour::s_Calls.push_back("HandleInvalidState");
        return recovers;
    }
    bool SetActiveDisplay(int display) override
    {
        TestBehaviour::s_Calls.push_back("SetActiveDisplay(" + std::to_string(display) + ")");
        return true;
    }
    void BeginFrame() override { TestBehaviour::s_Calls.push_back("BeginFrame"); }
    void EndFrame() override { TestBehaviour::s_Calls.push_back("EndFrame"); }
    void PresentFrameForDisplay(const void*) override { TestBehaviour::s_Calls.push_back("Present"); }

    bool valid = true;
    bool recovers = false;
};

int EndOfFrameCall(Object*, void*)
{
    TestBehaviour::s_Calls.push_back("end of frame");
    return 0;
}

class PlayerLoopRenderTest : public PlayerLoopTest
{
protected:
    void SetUp() override
    {
        PlayerLoopTest::SetUp();
        m_Device = new FrameDevice();
        SetGfxDevice(m_Device);
        m_Target = CreateObjectByClassID(GameObject::kClassID, 0, kMemLabelBaseObject, kCreateAndRegister);
        m_Objects.push_back(m_Target);
    }
    void TearDown() override
    {
        SetGfxDevice(nullptr);
        delete m_Device;
        PlayerLoopTest::TearDown();
    }
    Calls FrameWithEndOfFrameCall()
    {
        m_Delayed->CallDelayed(&EndOfFrameCall, m_Target->GetInstanceID(), 0.0f, nullptr, 0.0f, nullptr,
                               kDelayedCallPhaseEndOfFrame);
        return Frame(0.02);
    }

    FrameDevice* m_Device = nullptr;
    Object* m_Target = nullptr;
};

TEST_F(PlayerLoopRenderTest, FrameIsPresentedBeforeTheEndOfFrameCalls)
{
    Frame(0.0);
    const Calls rendered = {"IsValidState", "SetActiveDisplay(0)", "BeginFrame", "EndFrame", "Present", "end of frame"};
    const struct
    {
        bool valid;
        bool recovers;
        Calls calls;
    } cases[] = {
        {true, false, rendered},
        {false,
         true,
         {"IsValidState", "HandleInvalidState", "SetActiveDisplay(0)", "BeginFrame", "EndFrame", "Present",
          "end of frame"}},
        // A device that cannot render this frame draws nothing; the frame's calls still run.
        {false, false, {"IsValidState", "HandleInvalidState", "end of frame"}},
    };
    for (const auto& c : cases) {
        m_Device->valid = c.valid;
        m_Device->recovers = c.recovers;
        EXPECT_EQ(c.calls, FrameWithEndOfFrameCall()) << c.valid << c.recovers;
    }
}

} // namespace
