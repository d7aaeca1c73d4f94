// Game.GameManager::ShareScreenshot: the screen captured to the screenshot file and shared
// with a text, as a coroutine stepped once a frame.
#include "Game/app/GameManager.h"
#include "Game/framework/device/DeviceInfo.h"
#include "Game/framework/device/ShareSheet.h"
#include "Platform/tarnic/coroutines/TarnicCoroutine.h"
#include "Platform/tarnic/io/File.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace Game {

namespace {

using System::IO::File;
using VorlaEngine::Time;

TarnicCoroutine ShareScreenshotSteps(Ref<System::String> text)
{
    Ref<System::String> path = DeviceInfo::GetScreenshotPath();
    // The old picture goes first, so that its presence never passes for this capture.
    File::Delete(path);
    while (File::Exists(path))
        co_yield nullptr;
    VorlaEngine::Application::CaptureScreenshot(tarnic_string_new(DeviceInfo::kScreenshotFileName));
    // The engine writes the file at the end of the frame; a capture that never comes (a
    // device that cannot read its frame) ends the wait after a while, sharing nothing.
    const float started = Time::get_realtimeSinceStartup();
    while (!File::Exists(path)) {
        if (Time::get_realtimeSinceStartup() - started >= GameManager::kShareCaptureTimeout) {
            VorlaEngine::Debug::LogWarning(tarnic_string_new(
                "ShareScreenshot: the screenshot was not written within 5 seconds; nothing is shared"));
            co_return;
        }
        co_yield nullptr;
    }
    co_yield nullptr;
    ShareSheet::Share(text, System::String::get_Empty(), path);
}

} // namespace

Ref<System::Collections::IEnumerator> GameManager::ShareScreenshot(Ref<System::String> text)
{
    return ShareScreenshotSteps(text);
}

} // namespace Game
