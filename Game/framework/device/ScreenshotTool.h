// Game.ScreenshotTool: a debug component with three actions, a screenshot capture, sharing
// its two texts, and sharing them with the screenshot, and an automatically laid out panel
// with a button for each (a 60-unit space after the first). The panel's method is named
// OnGui, so the engine's OnGUI dispatch does not call it.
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
    static constexpr const char* kCaptureLabel = "Capture";
    static constexpr const char* kShareLabel = "Share";
    static constexpr const char* kShareWithImageLabel = "Share with screenshot";

    // The persistent data path immediately followed by the screenshot's name.
    static Ref<System::String> GetScreenshotPath();

    // The capture button: the engine writes the next frame to the capture file.
    void Capture();
    // The share button: the two texts, no image.
    void ShareTexts();
    // The share-with-image button: the two texts and the screenshot's path.
    void ShareTextsWithScreenshot();
    // The panel, in layout order: capture, the space, share, share with the screenshot.
    void OnGui();
};

} // namespace Game
