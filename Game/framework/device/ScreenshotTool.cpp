#include "Game/framework/device/ScreenshotTool.h"

#include "Game/framework/device/ShareSheet.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/IMGUI/GUILayoutUtility.h"
#include "Scripting/VorlaEngine/application/Application.h"

namespace Game {

using VorlaEngine::Application;

Ref<System::String> ScreenshotTool::GetScreenshotPath()
{
    return System::String::Concat(Application::get_persistentDataPath(), tarnic_string_new(kScreenshotPathSuffix));
}

void ScreenshotTool::Capture()
{
    Application::CaptureScreenshot(tarnic_string_new(kCaptureFileName));
}

void ScreenshotTool::ShareTexts()
{
    ShareSheet::Share(tarnic_string_new(kShareText), tarnic_string_new(kSecondShareText), nullptr);
}

void ScreenshotTool::ShareTextsWithScreenshot()
{
    ShareSheet::Share(tarnic_string_new(kShareText), tarnic_string_new(kSecondShareText), GetScreenshotPath());
}

void ScreenshotTool::OnGui()
{
    using VorlaEngine::GUILayout;
    if (GUILayout::Button(tarnic_string_new(kCaptureLabel), nullptr))
        Capture();
    GUILayout::Space(kButtonSpace);
    if (GUILayout::Button(tarnic_string_new(kShareLabel), nullptr))
        ShareTexts();
    if (GUILayout::Button(tarnic_string_new(kShareWithImageLabel), nullptr))
        ShareTextsWithScreenshot();
}

} // namespace Game

using Game::ScreenshotTool;

TARNIC_DEFINE_CLASS(Game::ScreenshotTool, "Game", "ScreenshotTool", [](TarnicClassBuilder& b) {
    TARNIC_METHOD(b, ScreenshotTool, GetScreenshotPath);
    TARNIC_METHOD(b, ScreenshotTool, Capture);
    TARNIC_METHOD(b, ScreenshotTool, ShareTexts);
    TARNIC_METHOD(b, ScreenshotTool, ShareTextsWithScreenshot);
    TARNIC_METHOD(b, ScreenshotTool, OnGui);
})
