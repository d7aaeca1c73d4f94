#include <gtest/gtest.h>

#include <sys/utsname.h>

#include <cctype>
#include <memory>
#include <string>

#include "Platform/uikit/Foundation.h"
#include "Platform/uikit/ObjCRuntime.h"
#include "Runtime/foundation/hash/Digests.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/ios/ObjCUtilities.h"
#include "Runtime/ios/ShellSettings.h"

namespace {

std::string Hex(const uint8_t* bytes, size_t count)
{
    std::string text;
    char pair[3];
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(pair, sizeof(pair), "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

TEST(Digests, KnownValues)
{
    const struct
    {
        std::string input;
        const char* sha1;
        const char* md5;
    } cases[] = {
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d", "900150983cd24fb0d6963f7d28e17f72"},
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709", "d41d8cd98f00b204e9800998ecf8427e"},
        {std::string("\0\xff", 2), nullptr, nullptr},
        {std::string(100000, 'x'), nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const EngineString sha1 = ComputeSHA1Hex(c.input.data(), c.input.size());
        ASSERT_EQ(40u, sha1.size());
        for (char digit : sha1)
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(digit)) || (digit >= 'a' && digit <= 'f')) << digit;
        uint8_t md5[16];
        EXPECT_TRUE(ComputeMD5(c.input.data(), c.input.size(), md5));
        if (c.sha1 != nullptr) {
            EXPECT_STREQ(c.sha1, sha1.c_str());
            EXPECT_EQ(c.md5, Hex(md5, 16));
        }
    }
}

TEST(ShellSettings, Clamps)
{
    const int msaa[][2] = {{8, 4}, {-1, 0}, {0, 0}, {2, 2}, {4, 4}};
    for (const auto& c : msaa)
        EXPECT_EQ(c[1], ClampMSAASampleCount(c[0])) << c[0];
    const int rates[][2] = {{0, 30}, {-1, 30}, {120, 60}, {1, 1}, {60, 60}, {45, 45}};
    for (const auto& c : rates)
        EXPECT_EQ(c[1], ClampTargetFrameRate(c[0])) << c[0];
    // Without player settings: the defaults, and -1 (not set) as 30.
    EXPECT_EQ(0, ShellGetMSAASampleCount());
    EXPECT_EQ(30, ShellGetTargetFrameRate());
}

TEST(DeviceQueries, MemoryFromMeminfoIn64Bits)
{
    EXPECT_EQ(7812u, PhysicalMemoryMBFromMeminfo("MemTotal:        8000000 kB\nMemFree: 1 kB\n"));
    // 6 GB: a 32-bit product of bytes would wrap.
    EXPECT_EQ(6144u, PhysicalMemoryMBFromMeminfo("MemFree: 5 kB\nMemTotal: 6291456 kB\n"));
    EXPECT_EQ(0u, PhysicalMemoryMBFromMeminfo("MemFree: 5 kB\n"));
    EXPECT_EQ(0u, PhysicalMemoryMBFromMeminfo("MemTotal: 99999999999999999999999 kB\n"));
    EXPECT_EQ(0u, PhysicalMemoryMBFromMeminfo(nullptr));
}

TEST(DeviceQueries, NamesOfTheDevice)
{
    EXPECT_STREQ("iOS 9.3", ShellGetOSDescription());
    EXPECT_STREQ("iPhone8,1", ShellGetDeviceModel());
    EXPECT_TRUE(ShellIsIPhone());
    EXPECT_EQ(0, ShellGetProcessorFrequency());
    utsname name;
    ASSERT_EQ(0, uname(&name));
    EXPECT_STREQ(name.machine, ShellGetProcessorType());
    EXPECT_EQ(ShellGetProcessorType(), ShellGetProcessorType());
    EXPECT_NE('\0', ShellGetDocumentsPathString()[0]);
    EXPECT_STRNE(ShellGetDocumentsPathString(), ShellGetCachesPathString());
    EXPECT_EQ(nullptr, ShellGetLaunchStoryboardName());
}

intptr_t BaseMethod(NSObject*, void*)
{
    return 1;
}
intptr_t Override(NSObject*, void*)
{
    return 2;
}
intptr_t SecondOverride(NSObject*, void*)
{
    return 3;
}

TEST(ObjCSetKnownInstanceMethod, OverridesOnTheSubclassOnly)
{
    ObjCRegisterClass("NSObject", nullptr);
    ObjCClass* base = ObjCRegisterClass("KnownMethodBase", "NSObject");
    ObjCClass* derived = ObjCRegisterClass("KnownMethodDerived", "KnownMethodBase");
    ObjCClassAddMethod(base, "value", &BaseMethod, "i16@0:8");

    ObjCSetKnownInstanceMethod(derived, "value", &Override);
    EXPECT_TRUE(ObjCClassHasOwnMethod(derived, "value"));
    EXPECT_EQ("i16@0:8", ObjCClassGetMethodTypes(derived, "value"));
    std::unique_ptr<NSObject> child(ObjCCreateInstance(derived));
    std::unique_ptr<NSObject> parent(ObjCCreateInstance(base));
    EXPECT_EQ(2, ObjCSend(child.get(), "value"));
    EXPECT_EQ(1, ObjCSend(parent.get(), "value"));
    // Its own method is replaced.
    ObjCSetKnownInstanceMethod(derived, "value", &SecondOverride);
    EXPECT_EQ(3, ObjCSend(child.get(), "value"));
    EXPECT_EQ(1, ObjCSend(parent.get(), "value"));

    try {
        ObjCSetKnownInstanceMethod(derived, "unknown", &Override);
        ADD_FAILURE() << "no assertion failure";
    } catch (const NSAssertionException& failure) {
        EXPECT_STREQ("m", failure.what());
    }
    EXPECT_FALSE(ObjCClassRespondsToSelector(derived, "unknown"));
}

} // namespace

TEST(StringConversions, NullAndInvalidUtf8GiveTheEmptyString)
{
    EXPECT_EQ("", CStringToNSString(nullptr).value);
    const char* invalid[] = {"\xC3",
                             ("a\xFF"
                              "b"),
                             "\xC0\xAF", "\xED\xA0\x80"};
    for (const char* text : invalid)
        EXPECT_EQ("", CStringToNSString(text).value) << text;
    EXPECT_EQ("Vorla \xC3\xA9\xE2\x9C\x93", CStringToNSString("Vorla \xC3\xA9\xE2\x9C\x93").value);
    EXPECT_EQ("player", StdStringToNSString(std::string("player")).value);
    // A byte string's characters end at its first NUL, as the kit reads them.
    EXPECT_EQ("a", StdStringToNSString(std::string("a\0b", 3)).value);
    EXPECT_EQ("", NSStringToStdString(nullptr));
    const NSString name("leaderboard.high");
    EXPECT_EQ("leaderboard.high", NSStringToStdString(&name));
}
