// Game.FrameRateMeter: a debug overlay, present in debug builds only. Per frame it measures
// the time from the end of the scripts' update to the start of culling (the update share)
// and from there to the end of rendering (the render share) as fractions of the target
// frame rate's budget, shown as two stacked bars 10 units wide where a whole budget is 1136
// units (the virtual screen's height); every tenth frame a statistics line gives the frame
// rate, both shares in percent and the process's resident and the machine's free memory;
// and it shows the log text other code appended during the frame. It is a singleton kept
// across scenes: a second meter, or any meter in a release build, destroys itself on waking.
#pragma once

#include <cstdint>

#include "Game/framework/core/SingletonBehaviour.h"
#include "Platform/tarnic/TarnicString.h"

namespace System::Text {
class StringBuilder;
}
namespace VorlaEngine {
class Camera;
class RectTransform;
namespace UI {
class Text;
}
} // namespace VorlaEngine

namespace Game {

class FrameRateMeter final : public SingletonBehaviour<FrameRateMeter>
{
    TARNIC_CLASS_WITH_CTORS(FrameRateMeter, SingletonBehaviour<FrameRateMeter>)
    FrameRateMeter();

    static constexpr const char* kStatisticsFormat = "{0:F1} fps U {1:F0}% R {2:F0}% {3:F1}/{4:F1} MB";
    static constexpr float kBarWidth = 10.0f;
    static constexpr float kBudgetHeight = 1136.0f;
    static constexpr int32_t kStatisticsInterval = 10;
    static constexpr int32_t kLogCapacity = 1024;

    struct MeterStatics
    {
        int32_t instanceCount;
        Ref<System::String> statisticsFormat;
    };
    static MeterStatics& GetMeterStatics();
    static void StaticConstructor();

    void Register();
    void Unregister();
    void Begin();
    void Tick();
    // Appends the text and a line break; shown at the end of this frame's Tick.
    void Log(Ref<System::String> text);

    void Awake() { Register(); }
    void OnDestroy() { Unregister(); }
    void Start() { Begin(); }
    void LateUpdate() { Tick(); }

    void OnPreCullCamera(Ref<VorlaEngine::Camera> camera);
    void OnPostRenderCamera(Ref<VorlaEngine::Camera> camera);

    // The game's native memory and time figures (bytes, saturated; milliseconds).
    static int32_t NativeGetResidentMemory();
    static int32_t NativeGetFreeMemory();
    static int32_t NativeGetUserTimeMs();
    static int32_t NativeGetSystemTimeMs();

    Ref<VorlaEngine::UI::Text> m_StatisticsLabel;
    Ref<VorlaEngine::RectTransform> m_UpdateBar;
    Ref<VorlaEngine::RectTransform> m_RenderBar;
    Ref<VorlaEngine::UI::Text> m_LogLabel;
    float m_DeltaSum;
    float m_UpdateEndTime;
    float m_RenderStartTime;
    float m_UpdateTime;
    float m_RenderTime;
    bool m_Measuring;
    Ref<System::Text::StringBuilder> m_Log;
};

} // namespace Game
