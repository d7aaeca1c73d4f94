// The phone kit stand-in: classes and messages, the run loop's delayed messages and display
// links on a fake clock, the device and screen values, the log and the assertion handler.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/ObjCRuntime.h"
#include "Platform/uikit/RunLoop.h"
#include "Platform/uikit/UIKit.h"
#include "Platform/uikit/tests/FakeRunLoopClock.h"

namespace {

struct Recorder : NSObject
{
    std::vector<std::string> calls;
    std::vector<double> times;
};

NSObject* AllocateRecorder(ObjCClass*)
{
    return new Recorder();
}

intptr_t Record(NSObject* self, void* argument)
{
    auto* recorder = static_cast<Recorder*>(self);
    recorder->calls.push_back(argument != nullptr ? static_cast<const char*>(argument) : "-");
    recorder->times.push_back(GetRunLoopClock().Now());
    return 7;
}

intptr_t Other(NSObject*, void*)
{
    return 9;
}

ObjCClass* RecorderClass()
{
    ObjCRegisterClass("NSObject", nullptr);
    ObjCClass* cls = ObjCRegisterClass("StandInRecorder", "NSObject", &AllocateRecorder);
    ObjCClassAddMethod(cls, "record:", &Record, "v24@0:8@16");
    return cls;
}

TEST(ObjCRuntime, MessagesFindMethodsThroughTheClassChain)
{
    ObjCClass* base = RecorderClass();
    ObjCClass* derived = ObjCRegisterClass("StandInRecorderChild", "StandInRecorder");
    EXPECT_EQ(derived, ObjCRegisterClass("StandInRecorderChild", "NSObject"));
    EXPECT_EQ(base, ObjCClassGetSuperclass(derived));
    EXPECT_TRUE(ObjCClassRespondsToSelector(derived, "record:"));
    EXPECT_FALSE(ObjCClassHasOwnMethod(derived, "record:"));
    EXPECT_EQ("v24@0:8@16", ObjCClassGetMethodTypes(derived, "record:"));

    std::unique_ptr<NSObject> object(ObjCCreateInstance(derived));
    EXPECT_EQ(7, ObjCSend(object.get(), "record:", const_cast<char*>("a")));
    EXPECT_EQ(std::vector<std::string>{"a"}, static_cast<Recorder*>(object.get())->calls);
    EXPECT_EQ(0, ObjCSend(nullptr, "record:"));

    // A method of the child hides the base's for the child only; its base call reaches it.
    EXPECT_TRUE(ObjCClassAddMethod(derived, "record:", &Other, "v24@0:8@16"));
    EXPECT_FALSE(ObjCClassAddMethod(derived, "record:", &Record, "v24@0:8@16"));
    EXPECT_EQ(9, ObjCSend(object.get(), "record:"));
    EXPECT_EQ(7, ObjCSendSuper(object.get(), derived, "record:", const_cast<char*>("b")));
    EXPECT_EQ(&Record, ObjCClassGetMethodImplementation(base, "record:"));

    try {
        ObjCSend(object.get(), "missing");
        ADD_FAILURE() << "no assertion failure";
    } catch (const NSAssertionException& failure) {
        EXPECT_EQ(std::string("unrecognized selector missing sent to an instance of StandInRecorderChild"),
                  failure.what());
    }
    EXPECT_EQ(nullptr, ObjCGetClass("NoSuchClass"));
}

class RunLoopTest : public ::testing::Test
{
protected:
    void SetUp() override { m_Object.reset(static_cast<Recorder*>(ObjCCreateInstance(RecorderClass()))); }
    void TearDown() override { NSRunLoop::Main().Reset(); }
    void RunFor(double seconds) { NSRunLoop::Main().Run(m_Clock.now + seconds); }

    FakeRunLoopClock m_Clock;
    std::unique_ptr<Recorder> m_Object;
};

TEST_F(RunLoopTest, DelayedMessagesRunInTheOrderOfTheirTimes)
{
    NSRunLoop& loop = NSRunLoop::Main();
    const double start = m_Clock.now;
    loop.PerformSelector(m_Object.get(), "record:", const_cast<char*>("late"), 0.5);
    loop.PerformSelector(m_Object.get(), "record:", const_cast<char*>("first"), 0.0);
    loop.PerformSelector(m_Object.get(), "record:", const_cast<char*>("second"), 0.0);
    loop.PerformSelector(m_Object.get(), "record:", const_cast<char*>("soon"), 0.1);
    RunFor(0.3);
    EXPECT_EQ((std::vector<std::string>{"first", "second", "soon"}), m_Object->calls);
    RunFor(1.0);
    ASSERT_EQ(4u, m_Object->calls.size());
    EXPECT_DOUBLE_EQ(start + 0.5, m_Object->times[3]);
}

TEST_F(RunLoopTest, DisplayLinkFiresAtSixtyHertzOverItsInterval)
{
    for (int interval : {1, 2, 3, 4}) {
        CADisplayLink link(m_Object.get(), "record:");
        link.SetFrameInterval(interval);
        link.AddToRunLoop(NSRunLoop::Main());
        m_Object->calls.clear();
        m_Object->times.clear();
        RunFor(1.0);
        EXPECT_NEAR(60 / interval, static_cast<int>(m_Object->calls.size()), 1) << interval;
        for (size_t i = 1; i < m_Object->times.size(); ++i)
            EXPECT_NEAR(interval / 60.0, m_Object->times[i] - m_Object->times[i - 1], 1e-9) << interval;
    }
    CADisplayLink link(m_Object.get(), "record:");
    link.SetFrameInterval(0);
    EXPECT_EQ(1, link.GetFrameInterval());
}

TEST_F(RunLoopTest, PausedOrInvalidatedLinksDoNotFire)
{
    CADisplayLink link(m_Object.get(), "record:");
    link.AddToRunLoop(NSRunLoop::Main());
    link.SetPaused(true);
    RunFor(0.5);
    EXPECT_TRUE(m_Object->calls.empty());
    link.SetPaused(false);
    RunFor(0.1);
    EXPECT_NEAR(6, static_cast<int>(m_Object->calls.size()), 1);
    // After a stall of half a second the link fires once for the screen's latest refresh.
    m_Clock.now += 0.5;
    const size_t before = m_Object->calls.size();
    RunFor(1.0 / 120.0);
    EXPECT_EQ(before + 1, m_Object->calls.size());
    link.Invalidate();
    RunFor(0.5);
    EXPECT_EQ(before + 1, m_Object->calls.size());
}

TEST_F(RunLoopTest, InputSourcesArePolledEachPassAndWhenInputIsAccepted)
{
    int polls = 0;
    NSRunLoop::Main().AddInputSource([&polls] { ++polls; });
    NSRunLoop::Main().AcceptInputBeforeDate(m_Clock.now - 1.0);
    EXPECT_EQ(1, polls);
    RunFor(0.1);
    EXPECT_GE(polls, 10);
}

TEST(UIKitValues, OnePhoneUntilSetOtherwise)
{
    EXPECT_EQ("9.3", UIDevice::Current().systemVersion);
    EXPECT_EQ("iPhone8,1", UIDevice::Current().model);
    EXPECT_EQ(375.0, UIScreen::Main().bounds.width);
    EXPECT_EQ(667.0, UIScreen::Main().bounds.height);
    EXPECT_EQ(2.0, UIScreen::Main().scale);
    UIWindow window(UIScreen::Main().bounds);
    NSObject a, b;
    window.AddSubview(&a);
    window.AddSubview(&b);
    window.BringSubviewToFront(&a);
    EXPECT_EQ((std::vector<NSObject*>{&b, &a}), window.GetSubviews());
}

TEST(Foundation, LogLinesGoToStandardErrorAndAssertionsThrowTheirText)
{
    std::fflush(stderr);
    const int saved = dup(2);
    FILE* capture = std::tmpfile();
    ASSERT_NE(nullptr, capture);
    dup2(fileno(capture), 2);
    NSLog("one %d", 1);
    NSLog("two\n");
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::rewind(capture);
    char text[64] = {};
    const size_t length = std::fread(text, 1, sizeof(text) - 1, capture);
    std::fclose(capture);
    EXPECT_EQ("one 1\ntwo\n", std::string(text, length));

    try {
        NSAssertionFailure("bad %s", "call");
        ADD_FAILURE() << "no assertion failure";
    } catch (const NSAssertionException& failure) {
        EXPECT_STREQ("bad call", failure.what());
    }
}

} // namespace
