#include <gtest/gtest.h>

#include <unistd.h>

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "Platform/system/FileBackup.h"
#include "Runtime/foundation/platform/DeviceQueries.h"
#include "Runtime/foundation/utility/tests/TempFolder.h"
#include "Runtime/ios/PlatformServices.h"

namespace {

TEST(DeviceQueries, PlatformValues)
{
    // The processors this process may run on: at least one, never more than are online.
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_LE(GetProcessorCount(), sysconf(_SC_NPROCESSORS_ONLN));
    const uint32_t memory = GetPhysicalMemoryMB();
    EXPECT_GT(memory, 0u);
    EXPECT_EQ(memory, GetPhysicalMemoryMB());
    EXPECT_EQ(25, GetDeviceGenerationCode()); // the stand-in device is an iPhone8,1
    EXPECT_EQ(326.0f, GetDeviceDPI());
    EXPECT_FALSE(DeviceHasStylusSupport());
}

TEST(DeviceQueries, TimeSinceStartupCountsFromTheFirstCall)
{
    const double first = TimeSinceStartup();
    EXPECT_GE(first, 0.0);
    usleep(2000);
    const double later = TimeSinceStartup();
    EXPECT_GE(later - first, 0.0015);
    EXPECT_LT(later, 60.0);
}

TEST(DeviceQueries, RenderingAPI)
{
    EXPECT_EQ(0, ShellGetRenderingAPI());
    ShellSetRenderingAPI(3);
    EXPECT_EQ(3, ShellGetRenderingAPI());
    ShellSetRenderingAPI(0);
}

TEST(DeviceQueries, GenerationAndDensityTables)
{
    struct Case
    {
        const char* model;
        int code;
        float dpi;
    };
    const Case cases[] = {
        {"iPad6,7", 27, 264.0f},
        {"iPhone8,2", 26, 401.0f},
        {"iPhone10,1", 10001, 326.0f},
        {"AppleTV5,3", 0, 0.0f},
        {"iPad5,0", 10002, 264.0f},
        {"iPad5,2", 28, 326.0f},
        {"iPad5,3", 24, 264.0f},
        {"iPhone5,2", 13, 326.0f},
        {"iPhone5,3", 17, 326.0f},
        {"iPad4,4", 20, 326.0f},
        {"iPad4,7", 23, 326.0f},
        {"iPod4,1", 9, 326.0f},
        {"iPod9,1", 10003, 326.0f},
        {"iPhone2,1", 3, 163.0f},
        {"iPad2,1", 10, 132.0f},
        {"iPad6,3", 30, 264.0f},
        {"iPad6,12", 34, 264.0f},
        {"iPhone9,4", 32, 401.0f},
        {"", 0, 0.0f},
        {"iPhone", 10001, 326.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.code, DeviceGenerationFromModel(c.model)) << c.model;
        EXPECT_EQ(c.dpi, DeviceDPIFromGeneration(DeviceGenerationFromModel(c.model))) << c.model;
    }
}

TEST(DeviceQueries, LanguageFromTheLocale)
{
    const std::pair<const char*, const char*> locales[] = {
        {"pt_BR.UTF-8", "pt-BR"}, {"de_DE@euro", "de-DE"}, {"fr:en", "fr"}, {"C", ""}, {"POSIX", ""}, {"", ""}};
    for (const auto& [locale, language] : locales)
        EXPECT_EQ(language, PreferredLanguageFromLocale(locale)) << locale;
    const std::pair<const char*, int> languages[] = {{"zh-Hant-TW", 41}, {"zh-HK", 41}, {"zh-TW", 41}, {"zh-Hans", 40},
                                                     {"zh", 6},          {"pt-BR", 28}, {"xx", 42},    {"en", 10},
                                                     {"hr", 31},         {"iw", 17},    {"x", 42},     {nullptr, 42}};
    for (const auto& [language, number] : languages)
        EXPECT_EQ(number, SystemLanguageFromPreferred(language)) << (language ? language : "null");
}

TEST(DeviceQueries, ReachabilityFromFlags)
{
    EXPECT_EQ(0, InternetReachabilityFromFlags(false, kReachabilityReachable));
    EXPECT_EQ(0, InternetReachabilityFromFlags(true, 0));
    EXPECT_EQ(0, InternetReachabilityFromFlags(true, kReachabilityReachable | kReachabilityConnectionRequired));
    EXPECT_EQ(1, InternetReachabilityFromFlags(true, kReachabilityReachable | kReachabilityConnectionRequired |
                                                         kReachabilityIsCellular));
    EXPECT_EQ(2, InternetReachabilityFromFlags(true, kReachabilityReachable));
    const int reachability = GetInternetReachability();
    EXPECT_TRUE(reachability >= 0 && reachability <= 2);
}

TEST(DeviceQueries, NoBackupMarkThroughTheFileAttributes)
{
    TempFolder temp;
    const std::string file = temp / "save.dat";
    std::ofstream(file) << "data";
    char value = 0;
    ASSERT_TRUE(SetFileNoBackup(nullptr, true) == false);
    if (setxattr(file.c_str(), "user.vorla.probe", "1", 1, 0) != 0 && errno == ENOTSUP)
        GTEST_SKIP() << "no extended attributes here";
    EXPECT_TRUE(SetLocalFileAttributes(file.c_str(), 1, 8));
    EXPECT_EQ(1, getxattr(file.c_str(), "user.com.apple.MobileBackup", &value, 1));
    EXPECT_EQ(1, value);
    // Mask 1 with value 0, and a mask of neither bit, touch nothing.
    EXPECT_TRUE(SetLocalFileAttributes(file.c_str(), 1, 0));
    EXPECT_TRUE(SetLocalFileAttributes(file.c_str(), 2, 0));
    EXPECT_EQ(1, getxattr(file.c_str(), "user.com.apple.MobileBackup", &value, 1));
    // Mask 8 with value 0 removes the mark; a second removal finds none.
    EXPECT_TRUE(SetLocalFileAttributes(file.c_str(), 8, 0));
    EXPECT_LT(getxattr(file.c_str(), "user.com.apple.MobileBackup", &value, 1), 0);
    EXPECT_FALSE(SetLocalFileAttributes(file.c_str(), 8, 0));
}

TEST(PlatformServices, MemoryTimesAndSharing)
{
    EXPECT_EQ(2147483647, SaturateToInt32(5ull << 30));
    EXPECT_EQ(4096, SaturateToInt32(4096));
    EXPECT_GT(NativeGetResidentMemory(), 0);
    EXPECT_GT(NativeGetFreeMemory(), 0);
    EXPECT_GE(NativeGetUserTimeMs(), 0);
    EXPECT_GE(NativeGetSystemTimeMs(), 0);
    const float battery = NativeGetBatteryLevel();
    EXPECT_TRUE(battery == -1.0f || (battery >= 0.0f && battery <= 1.0f));
    const char* const* fonts = GetPlatformFallbackFonts();
    int count = 0;
    while (fonts[count] != nullptr)
        ++count;
    EXPECT_EQ(15, count);
    EXPECT_STREQ(".LastResort", fonts[14]);

    ClearNativeShareRequests();
    NativeShare("score", nullptr, "/nonexistent/image.png");
    NativeShare(nullptr, "https://example.invalid/", nullptr);
    ASSERT_EQ(2u, NativeShareRequests().size());
    EXPECT_EQ((std::vector<std::string>{"score", ""}), NativeShareRequests()[0]);
    EXPECT_EQ((std::vector<std::string>{"", "https://example.invalid/"}), NativeShareRequests()[1]);
    ClearNativeShareRequests();
}

} // namespace

namespace {

// The machine's fonts through fontconfig: DejaVu comes with fontconfig's own configuration
// package, so its families are there wherever the engine builds.
TEST(PlatformServices, SystemFontsByFamilyWeightAndSlant)
{
    const SystemFontInfo bold = FindSystemFont("DejaVu Sans", true, false);
    if (bold.familyName.empty())
        GTEST_SKIP() << "no DejaVu Sans installed";
    EXPECT_EQ("DejaVu Sans", bold.familyName);
    EXPECT_TRUE(bold.bold);
    EXPECT_FALSE(bold.italic);
    EXPECT_NE(std::string::npos, bold.styleName.find("Bold")) << bold.styleName;
    EXPECT_FALSE(bold.filePath.empty());
    EXPECT_EQ(0, access(bold.filePath.c_str(), R_OK));

    const SystemFontInfo regular = FindSystemFont("dejavu sans", false, false);
    EXPECT_FALSE(regular.bold);
    EXPECT_NE(bold.filePath, regular.filePath);
    EXPECT_TRUE(FindSystemFont("DejaVu Serif", true, true).italic);

    // The family is required: no other family stands in for one that is not installed.
    for (const char* family : {"Vorla Sans Nowhere", "", static_cast<const char*>(nullptr)}) {
        const SystemFontInfo none = FindSystemFont(family, false, false);
        EXPECT_TRUE(none.fontName.empty() && none.familyName.empty() && none.filePath.empty()) << none.familyName;
        EXPECT_FALSE(none.bold || none.italic);
    }
}

} // namespace
