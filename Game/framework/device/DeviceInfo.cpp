#include "Game/framework/device/DeviceInfo.h"

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {

using VorlaEngine::Application;
using VorlaEngine::Screen;
using VorlaEngine::Vector2;

DeviceInfo::DeviceInfo()
{
    m_ScreenSize = Vector2(640.0f, 1136.0f);
}

DeviceInfo::Statics& DeviceInfo::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

int32_t DeviceInfo::PlatformCodeFor(int32_t enginePlatform)
{
    switch (enginePlatform) {
    case 0:
    case 1:
        return 4;
    case 2:
    case 7:
        return 3;
    case 8:
        return 1;
    case 11:
        return 2;
    default:
        return 0;
    }
}

TarnicCoroutine DeviceInfo::StartUp(Ref<VorlaEngine::ScriptBehaviour>)
{
    GetStatics().s_Instance = this;
    m_ScreenshotPath =
        System::String::Concat(Application::get_persistentDataPath(), tarnic_string_new(kScreenshotPathSuffix));
    m_PlatformCode = PlatformCodeFor(Application::get_platform());
    const float width = static_cast<float>(Screen::get_width());
    const float height = static_cast<float>(Screen::get_height());
    m_StartSize = Vector2(width, height);
    m_StartSizeCopy = m_StartSize;
    m_StartSizeWithoutBar = Vector2(width, height - kBarHeight);
    m_BarHeight = kBarHeight;
    SetScreenSize(Screen::get_width(), Screen::get_height());
    m_BarHeightVirtual = (kVirtualHeight / m_StartSize.y) * kBarHeight;
    co_return;
}

Vector2 DeviceInfo::GetScreenSize()
{
    return Instance()->m_ScreenSize;
}

void DeviceInfo::SetScreenSize(int32_t width, int32_t height)
{
    Instance()->m_ScreenSize = Vector2(static_cast<float>(width), static_cast<float>(height));
}

Ref<System::String> DeviceInfo::GetScreenshotPath()
{
    return Instance()->m_ScreenshotPath;
}

int32_t DeviceInfo::GetPlatformCode()
{
    return Instance()->m_PlatformCode;
}

Vector2 DeviceInfo::GetStartSize()
{
    return Instance()->m_StartSize;
}

Vector2 DeviceInfo::GetStartSizeCopy()
{
    return Instance()->m_StartSizeCopy;
}

Vector2 DeviceInfo::GetStartSizeWithoutBar()
{
    return Instance()->m_StartSizeWithoutBar;
}

float DeviceInfo::GetBarHeight()
{
    return Instance()->m_BarHeight;
}

float DeviceInfo::GetBarHeightVirtual()
{
    return Instance()->m_BarHeightVirtual;
}

} // namespace Game

using Game::DeviceInfo;

TARNIC_DEFINE_CLASS(Game::DeviceInfo, "Game", "DeviceInfo", [](TarnicClassBuilder& b) {
    b.Statics<DeviceInfo::Statics>();
    TARNIC_STATIC_FIELD(b, DeviceInfo::Statics, s_Instance, kTarnicFieldPrivate);
    b.Field("platformCode", &DeviceInfo::m_PlatformCode, kTarnicFieldPrivate);
    b.Field("startSize", &DeviceInfo::m_StartSize, kTarnicFieldPrivate);
    b.Field("startSizeCopy", &DeviceInfo::m_StartSizeCopy, kTarnicFieldPrivate);
    b.Field("startSizeWithoutBar", &DeviceInfo::m_StartSizeWithoutBar, kTarnicFieldPrivate);
    b.Field("screenSize", &DeviceInfo::m_ScreenSize, kTarnicFieldPrivate);
    b.Field("barHeight", &DeviceInfo::m_BarHeight, kTarnicFieldPrivate);
    b.Field("barHeightVirtual", &DeviceInfo::m_BarHeightVirtual, kTarnicFieldPrivate);
    b.Field("screenshotPath", &DeviceInfo::m_ScreenshotPath, kTarnicFieldPrivate);
    TARNIC_METHOD(b, DeviceInfo, GetScreenSize);
    TARNIC_METHOD(b, DeviceInfo, SetScreenSize);
    TARNIC_METHOD(b, DeviceInfo, GetScreenshotPath);
    TARNIC_METHOD(b, DeviceInfo, GetPlatformCode);
    TARNIC_METHOD(b, DeviceInfo, GetStartSize);
    TARNIC_METHOD(b, DeviceInfo, GetStartSizeCopy);
    TARNIC_METHOD(b, DeviceInfo, GetStartSizeWithoutBar);
    TARNIC_METHOD(b, DeviceInfo, GetBarHeight);
    TARNIC_METHOD(b, DeviceInfo, GetBarHeightVirtual);
})
