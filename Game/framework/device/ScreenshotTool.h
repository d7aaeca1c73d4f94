// Game.ScreenshotTool: a debug component with three actions, a screenshot capture, sharing
// its two texts, and sharing them with the screenshot. Its immediate-mode panel (a button
// for each, with a 60-unit space after the first) comes with the automatic layout.
#pragma once

#include "Scripting/VorlaEngine/objects/ScriptBehaviour.h"

namespace Game {

class ScreenshotTool : public VorlaEngine::ScriptBehaviour
{
    TARNIC_CLASS(ScreenshotTool, VorlaEngine::ScriptBehaviour)

    static constexpr const char* kCaptureFileName = "screenshot.png";
    static constexpr const char* kScreenshotPathSuffix = "/screenshot.png";
    static constexpr const char* kShareText = "Vorla";
    static constexpr const char* kSecondShareText = "";
    static constexpr float kButtonSpace = 60.0f;

    // The persistent data path immediately followed by the screenshot's name.
    static Ref<System::String> GetScreenshotPath();

    // The capture button: the engine writes the next frame to the capture file.
    void Capture();
    // The share button: the two texts, no image.
    void ShareTexts();
    // The share-with-image button: the two texts and the screenshot's path.
    void ShareTextsWithScreenshot();
};

} // namespace Game
