#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Runtime/player/input/GUIEventManager.h"
#include "Runtime/player/input/KeyCodes.h"
#include "Runtime/player/input/KeyStateSet.h"

namespace {
TEST(KeyNameToCode, NamesGiveTheirCodes)
{
    struct Case
    {
        const char* name;
        int32_t code;
    };
    const Case cases[] = {
        {"a", 'a'},
        {"z", 'z'},
        {"0", '0'},
        {"[", '['},
        {"space", 32},
        {"return", 13},
        {"escape", 27},
        {"enter", 271},
        {"up", 273},
        {"end", 279},
        {"mouse 0", 323},
        {"mouse 1", 324},
        {"mouse 6", 329},
        {"joystick button 0", 330},
        {"joystick button 19", 349},
        {"joystick 1 button 0", 350},
        {"joystick 2 button 14", 384},
        {"joystick 8 button 19", 509},
        // Empty, unknown, out of range or malformed: no key.
        {"", 0},
        {"nonsense", 0},
        {" ", 0},
        {"mouse 7", 0},
        {"mouse -1", 0},
        {"joystick button 20", 0},
        {"joystick 0 button 1", 0},
        {"joystick 9 button 0", 0},
        {"joystick 1 button 1 ", 0},
        {"joystick 1000000000000 button 1", 0},
        {"joystick  1 button 1", 0},
        {"Space", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KeyNameToCode(c.name), c.code) << '"' << c.name << '"';
    EXPECT_EQ(KeyNameToCode(nullptr), 0);
    EXPECT_LT(KeyNameToCode("joystick 8 button 19"), kKeyCodeCount);
}

TEST(KeyStateSet, CodesAreBitsOfWords)
{
    KeyStateSet set;
    set.Set(324, true);
    set.Set(kKeyCodeCount, true); // out of range: ignored
    set.Set(-1, true);
    EXPECT_TRUE(set.Test(324));
    EXPECT_FALSE(set.Test(kKeyCodeCount));
    EXPECT_FALSE(set.Test(-1));
    EXPECT_EQ(set.GetWords()[324 / 32], 1u << (324 % 32));
    set.Set(324, false);
    EXPECT_EQ(set.GetWords()[324 / 32], 0u);
}

InputEvent MakeEvent(int32_t type, int32_t display, const char* command)
{
    InputEvent event(display);
    event.type = type;
    event.position[0] = 10.0f;
    event.keyCode = 0xFFFF;
    event.SetCommandName(command);
    return event;
}

TEST(GUIEventManager, QueueKeepsOwnedCopiesOldestFirst)
{
    GUIEventManager queue;
    InputEvent untouched(5);
    untouched.SetCommandName("kept");
    EXPECT_FALSE(queue.PopEvent(untouched));
    EXPECT_EQ(untouched.type, kInputEventIgnore);
    EXPECT_EQ(untouched.displayIndex, 5);
    EXPECT_STREQ(untouched.GetCommandName(), "kept");

    queue.QueueEvent(MakeEvent(kInputEventIgnore, 0, "dropped"));
    queue.QueueEvent(MakeEvent(kInputEventContextClick, 0, "dropped"));
    EXPECT_EQ(queue.GetEventCount(), 0u);
    {
        // The queue's copy outlives the caller's event and its name.
        InputEvent first = MakeEvent(kInputEventExecuteCommand, 1, "Copy");
        queue.QueueEvent(first);
        first.SetCommandName("Changed");
    }
    queue.QueueEvent(MakeEvent(kInputEventKeyDown, 0, nullptr));
    queue.QueueEvent(MakeEvent(kInputEventMouseDown, 1, "Newest"));
    EXPECT_EQ(queue.GetEventCount(), 3u);
    ASSERT_NE(queue.FindLastEventForDisplay(1), nullptr);
    EXPECT_STREQ(queue.FindLastEventForDisplay(1)->GetCommandName(), "Newest");
    EXPECT_EQ(queue.FindLastEventForDisplay(2), nullptr);
    EXPECT_EQ(queue.GetEvent(3), nullptr);

    queue.RemoveEvent(1);
    queue.RemoveEvent(7); // past the end: nothing
    ASSERT_EQ(queue.GetEventCount(), 2u);
    EXPECT_EQ(queue.GetEvent(1)->type, kInputEventMouseDown);

    InputEvent popped;
    ASSERT_TRUE(queue.PopEvent(popped));
    EXPECT_EQ(popped.type, kInputEventExecuteCommand);
    EXPECT_EQ(popped.displayIndex, 1);
    EXPECT_EQ(popped.keyCode, 0xFFFF);
    EXPECT_STREQ(popped.GetCommandName(), "Copy");
    ASSERT_TRUE(queue.PopEvent(popped));
    EXPECT_STREQ(popped.GetCommandName(), "Newest");
    EXPECT_FALSE(queue.PopEvent(popped));
    EXPECT_STREQ(popped.GetCommandName(), "Newest");
}

TEST(InputEvent, CopiesOwnTheirNames)
{
    InputEvent a = MakeEvent(kInputEventValidateCommand, 2, "SelectAll");
    InputEvent b(a);
    EXPECT_NE(b.GetCommandName(), a.GetCommandName());
    EXPECT_STREQ(b.GetCommandName(), "SelectAll");
    EXPECT_EQ(memcmp(&a, &b, 48), 0);
    InputEvent c;
    c = a;
    const InputEvent& self = c;
    c = self; // self assignment keeps the name
    EXPECT_STREQ(c.GetCommandName(), "SelectAll");
    c.SetCommandName(c.GetCommandName()); // its own name
    EXPECT_STREQ(c.GetCommandName(), "SelectAll");
    InputEvent d(std::move(c));
    EXPECT_EQ(c.GetCommandName(), nullptr);
    EXPECT_STREQ(d.GetCommandName(), "SelectAll");
    a = InputEvent(3);
    EXPECT_EQ(a.GetCommandName(), nullptr);
    EXPECT_EQ(a.type, kInputEventIgnore);
    EXPECT_EQ(a.displayIndex, 3);
}
} // namespace
