// VorlaEngine.UI.CanvasScaler ("Layout/Canvas Scaler"): every frame sets the scale factor and the
// reference pixels per unit of the root canvas on its object, from fixed values, the screen's
// size against a reference resolution, or the screen's density. The canvas is written only
// when a value differs from the one last written.
#pragma once

#include "Platform/tarnic/TarnicEnum.h"

#include "Scripting/UI/core/UIComponent.h"
#include "Scripting/VorlaEngine/math/Vector2.h"

namespace VorlaEngine {
class Canvas;
}

namespace VorlaEngine::UI {

class CanvasScaler : public EventSystems::UIComponent
{
    TARNIC_CLASS_WITH_CTORS(CanvasScaler, EventSystems::UIComponent)
    CanvasScaler();

    enum class ScaleMode : int32_t
    {
        ConstantPixelSize = 0,
        ScaleWithScreenSize = 1,
        ConstantPhysicalSize = 2,
    };
    enum class ScreenMatchMode : int32_t
    {
        MatchWidthOrHeight = 0,
        Expand = 1,
        Shrink = 2,
    };
    enum class Unit : int32_t
    {
        Centimeters = 0,
        Millimeters = 1,
        Inches = 2,
        Points = 3,
        Picas = 4,
    };

    ScaleMode get_uiScaleMode() { return m_ScaleMode; }
    void set_uiScaleMode(ScaleMode value) { m_ScaleMode = value; }
    float get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
    void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
    float get_scaleFactor() { return m_ScaleFactor; }
    // At least 0.01.
    void set_scaleFactor(float value);
    Vector2 get_referenceResolution() { return m_ReferenceResolution; }
    // A component within 0.00001 of zero is pushed out to 0.00001 on its side (0 counts as
    // positive), so the divisions by it stay finite.
    void set_referenceResolution(Vector2 value);
    ScreenMatchMode get_screenMatchMode() { return m_ScreenMatchMode; }
    void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
    float get_matchWidthOrHeight() { return m_MatchWidthOrHeight; }
    void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
    Unit get_physicalUnit() { return m_PhysicalUnit; }
    void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
    float get_fallbackScreenDPI() { return m_FallbackScreenDPI; }
    void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
    float get_defaultSpriteDPI() { return m_DefaultSpriteDPI; }
    void set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = value; }
    float get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
    void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    void OnEnable() override;
    virtual void Update() { ApplyScaling(); }
    void OnDisable() override;

    virtual void ApplyScaling();
    virtual void ScaleWorldCanvas();
    virtual void ScaleFixedPixels();
    virtual void ScaleToScreen();
    virtual void ScaleFixedPhysical();
    void SetScaleFactor(float scaleFactor);
    void SetReferencePixelsPerUnit(float referencePixelsPerUnit);

    ScaleMode m_ScaleMode;
    float m_ReferencePixelsPerUnit;
    float m_ScaleFactor;
    Vector2 m_ReferenceResolution;
    ScreenMatchMode m_ScreenMatchMode;
    float m_MatchWidthOrHeight;
    Unit m_PhysicalUnit;
    float m_FallbackScreenDPI;
    float m_DefaultSpriteDPI;
    float m_DynamicPixelsPerUnit;
    Ref<Canvas> m_Canvas;
    float m_PrevScaleFactor;
    float m_PrevReferencePixelsPerUnit;
};

} // namespace VorlaEngine::UI

TARNIC_ENUM(VorlaEngine::UI::CanvasScaler::ScaleMode)
TARNIC_ENUM(VorlaEngine::UI::CanvasScaler::ScreenMatchMode)
TARNIC_ENUM(VorlaEngine::UI::CanvasScaler::Unit)
