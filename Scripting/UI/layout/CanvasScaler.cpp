#include "Scripting/UI/layout/CanvasScaler.h"

#include <cmath>

#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/Attributes.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/application/Display.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"

namespace VorlaEngine::UI {

namespace {

float AwayFromZero(float value)
{
    if (value > -0.00001f && value < 0.00001f)
        return value < 0.0f ? -0.00001f : 0.00001f;
    return value;
}

float UnitsPerInch(CanvasScaler::Unit unit)
{
    switch (unit) {
    case CanvasScaler::Unit::Centimeters:
        return 2.54f;
    case CanvasScaler::Unit::Millimeters:
        return 25.4f;
    case CanvasScaler::Unit::Inches:
        return 1.0f;
    case CanvasScaler::Unit::Points:
        return 72.0f;
    case CanvasScaler::Unit::Picas:
        return 6.0f;
    }
    return 1.0f;
}

} // namespace

CanvasScaler::CanvasScaler()
    : m_ScaleMode(ScaleMode::ConstantPixelSize), m_ReferencePixelsPerUnit(100.0f), m_ScaleFactor(1.0f),
      m_ReferenceResolution(800, 600), m_ScreenMatchMode(ScreenMatchMode::MatchWidthOrHeight),
      m_MatchWidthOrHeight(0.0f), m_PhysicalUnit(Unit::Points), m_FallbackScreenDPI(96.0f), m_DefaultSpriteDPI(96.0f),
      m_DynamicPixelsPerUnit(1.0f), m_PrevScaleFactor(1.0f), m_PrevReferencePixelsPerUnit(100.0f)
{
}

void CanvasScaler::set_scaleFactor(float value)
{
    m_ScaleFactor = Mathf::Max(0.01f, value);
}

void CanvasScaler::set_referenceResolution(Vector2 value)
{
    m_ReferenceResolution = Vector2(AwayFromZero(value.x), AwayFromZero(value.y));
}

void CanvasScaler::OnEnable()
{
    m_Canvas = GetComponent<Canvas>();
    ApplyScaling();
}

void CanvasScaler::OnDisable()
{
    SetScaleFactor(1.0f);
    SetReferencePixelsPerUnit(100.0f);
}

void CanvasScaler::ApplyScaling()
{
    if (!Object::op_Implicit(m_Canvas) || !m_Canvas->get_isRootCanvas())
        return;
    if (m_Canvas->get_renderMode() == 2) {
        ScaleWorldCanvas();
        return;
    }
    switch (m_ScaleMode) {
    case ScaleMode::ConstantPixelSize:
        ScaleFixedPixels();
        break;
    case ScaleMode::ScaleWithScreenSize:
        ScaleToScreen();
        break;
    case ScaleMode::ConstantPhysicalSize:
        ScaleFixedPhysical();
        break;
    default:
        break;
    }
}

void CanvasScaler::ScaleWorldCanvas()
{
    SetScaleFactor(m_DynamicPixelsPerUnit);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ScaleFixedPixels()
{
    SetScaleFactor(m_ScaleFactor);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ScaleToScreen()
{
    Vector2 screen(static_cast<float>(Screen::get_width()), static_cast<float>(Screen::get_height()));
    const int32_t display = m_Canvas->get_targetDisplay();
    Ref<Array<Ref<Display>>> displays = Display::GetStatics().displays;
    if (display >= 1 && displays && display < displays->get_Length()) {
        Ref<Display> target = displays[display];
        screen = Vector2(static_cast<float>(target->get_renderingWidth()),
                         static_cast<float>(target->get_renderingHeight()));
    }
    float scale = 0.0f;
    switch (m_ScreenMatchMode) {
    case ScreenMatchMode::MatchWidthOrHeight: {
        // Blended in log space, so that a screen twice as wide and half as high matches 1.
        const float logWidth = std::log2(screen.x / m_ReferenceResolution.x);
        const float logHeight = std::log2(screen.y / m_ReferenceResolution.y);
        scale = Mathf::Pow(2.0f, Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight));
        break;
    }
    case ScreenMatchMode::Expand:
        scale = Mathf::Min(screen.x / m_ReferenceResolution.x, screen.y / m_ReferenceResolution.y);
        break;
    case ScreenMatchMode::Shrink:
        scale = Mathf::Max(screen.x / m_ReferenceResolution.x, screen.y / m_ReferenceResolution.y);
        break;
    default:
        break;
    }
    SetScaleFactor(scale);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
}

void CanvasScaler::ScaleFixedPhysical()
{
    float dpi = Screen::get_dpi();
    if (dpi == 0.0f)
        dpi = m_FallbackScreenDPI;
    const float target = UnitsPerInch(m_PhysicalUnit);
    SetScaleFactor(dpi / target);
    SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * target / m_DefaultSpriteDPI);
}

void CanvasScaler::SetScaleFactor(float scaleFactor)
{
    if (scaleFactor == m_PrevScaleFactor || !Object::op_Implicit(m_Canvas))
        return;
    m_Canvas->set_scaleFactor(scaleFactor);
    m_PrevScaleFactor = scaleFactor;
}

void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
{
    if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit || !Object::op_Implicit(m_Canvas))
        return;
    m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
    m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
}

} // namespace VorlaEngine::UI

using VorlaEngine::UI::CanvasScaler;

// The inspector's help text of a stored field.
#define VORLA_SCALER_HELP(field, text)                                                                                 \
    b.FieldAttribute(field, &VorlaEngine::HelpTextAttribute::StaticClass, []() -> TarnicObject* {                      \
        return TarnicNew<VorlaEngine::HelpTextAttribute>(tarnic_string_new(text));                                     \
    })

TARNIC_DEFINE_ENUM(CanvasScaler::ScaleMode, "VorlaEngine.UI", "CanvasScaler/ScaleMode",
                   TARNIC_ENUM_VALUE(CanvasScaler::ScaleMode, ConstantPixelSize),
                   TARNIC_ENUM_VALUE(CanvasScaler::ScaleMode, ScaleWithScreenSize),
                   TARNIC_ENUM_VALUE(CanvasScaler::ScaleMode, ConstantPhysicalSize))
TARNIC_DEFINE_ENUM(CanvasScaler::ScreenMatchMode, "VorlaEngine.UI", "CanvasScaler/ScreenMatchMode",
                   TARNIC_ENUM_VALUE(CanvasScaler::ScreenMatchMode, MatchWidthOrHeight),
                   TARNIC_ENUM_VALUE(CanvasScaler::ScreenMatchMode, Expand),
                   TARNIC_ENUM_VALUE(CanvasScaler::ScreenMatchMode, Shrink))
TARNIC_DEFINE_ENUM(CanvasScaler::Unit, "VorlaEngine.UI", "CanvasScaler/Unit",
                   TARNIC_ENUM_VALUE(CanvasScaler::Unit, Centimeters),
                   TARNIC_ENUM_VALUE(CanvasScaler::Unit, Millimeters), TARNIC_ENUM_VALUE(CanvasScaler::Unit, Inches),
                   TARNIC_ENUM_VALUE(CanvasScaler::Unit, Points), TARNIC_ENUM_VALUE(CanvasScaler::Unit, Picas))
TARNIC_DEFINE_CLASS(CanvasScaler, "VorlaEngine.UI", "CanvasScaler", [](TarnicClassBuilder& b) {
    b.Field("m_ScaleMode", &CanvasScaler::m_ScaleMode);
    VORLA_SCALER_HELP("m_ScaleMode", "Determines how UI elements in the Canvas are scaled.");
    b.Field("m_ReferencePixelsPerUnit", &CanvasScaler::m_ReferencePixelsPerUnit);
    VORLA_SCALER_HELP(
        "m_ReferencePixelsPerUnit",
        "If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in "
        "the UI.");
    b.Field("m_ScaleFactor", &CanvasScaler::m_ScaleFactor);
    VORLA_SCALER_HELP("m_ScaleFactor", "Scales all UI elements in the Canvas by this factor.");
    b.Field("m_ReferenceResolution", &CanvasScaler::m_ReferenceResolution);
    VORLA_SCALER_HELP(
        "m_ReferenceResolution",
        "The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be "
        "scaled up, and if it's smaller, the UI will be scaled down. This is done in accordance with the "
        "Screen Match Mode.");
    b.Field("m_ScreenMatchMode", &CanvasScaler::m_ScreenMatchMode);
    VORLA_SCALER_HELP(
        "m_ScreenMatchMode",
        "A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the "
        "reference resolution.");
    b.Field("m_MatchWidthOrHeight", &CanvasScaler::m_MatchWidthOrHeight);
    VORLA_SCALER_HELP("m_MatchWidthOrHeight",
                      "Determines if the scaling is using the width or height as reference, or a mix in between.");
    b.Field("m_PhysicalUnit", &CanvasScaler::m_PhysicalUnit);
    VORLA_SCALER_HELP("m_PhysicalUnit", "The physical unit to specify positions and sizes in.");
    b.Field("m_FallbackScreenDPI", &CanvasScaler::m_FallbackScreenDPI);
    VORLA_SCALER_HELP("m_FallbackScreenDPI", "The DPI to assume if the screen DPI is not known.");
    b.Field("m_DefaultSpriteDPI", &CanvasScaler::m_DefaultSpriteDPI);
    VORLA_SCALER_HELP("m_DefaultSpriteDPI",
                      "The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the "
                      "'Reference Pixels Per Unit' setting.");
    b.Field("m_DynamicPixelsPerUnit", &CanvasScaler::m_DynamicPixelsPerUnit);
    VORLA_SCALER_HELP("m_DynamicPixelsPerUnit",
                      "The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text.");
    b.Field("m_Canvas", &CanvasScaler::m_Canvas, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_PrevScaleFactor", &CanvasScaler::m_PrevScaleFactor, kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    b.Field("m_PrevReferencePixelsPerUnit", &CanvasScaler::m_PrevReferencePixelsPerUnit,
            kTarnicFieldPrivate | kTarnicFieldNotSerialized);
    TARNIC_METHOD(b, CanvasScaler, get_uiScaleMode);
    TARNIC_METHOD(b, CanvasScaler, set_uiScaleMode);
    TARNIC_METHOD(b, CanvasScaler, get_referencePixelsPerUnit);
    TARNIC_METHOD(b, CanvasScaler, set_referencePixelsPerUnit);
    TARNIC_METHOD(b, CanvasScaler, get_scaleFactor);
    TARNIC_METHOD(b, CanvasScaler, set_scaleFactor);
    TARNIC_METHOD(b, CanvasScaler, get_referenceResolution);
    TARNIC_METHOD(b, CanvasScaler, set_referenceResolution);
    TARNIC_METHOD(b, CanvasScaler, get_screenMatchMode);
    TARNIC_METHOD(b, CanvasScaler, set_screenMatchMode);
    TARNIC_METHOD(b, CanvasScaler, get_matchWidthOrHeight);
    TARNIC_METHOD(b, CanvasScaler, set_matchWidthOrHeight);
    TARNIC_METHOD(b, CanvasScaler, get_physicalUnit);
    TARNIC_METHOD(b, CanvasScaler, set_physicalUnit);
    TARNIC_METHOD(b, CanvasScaler, get_fallbackScreenDPI);
    TARNIC_METHOD(b, CanvasScaler, set_fallbackScreenDPI);
    TARNIC_METHOD(b, CanvasScaler, get_defaultSpriteDPI);
    TARNIC_METHOD(b, CanvasScaler, set_defaultSpriteDPI);
    TARNIC_METHOD(b, CanvasScaler, get_dynamicPixelsPerUnit);
    TARNIC_METHOD(b, CanvasScaler, set_dynamicPixelsPerUnit);
    TARNIC_VIRTUAL_METHOD(b, CanvasScaler, OnEnable);
    TARNIC_VIRTUAL_METHOD(b, CanvasScaler, Update);
    TARNIC_VIRTUAL_METHOD(b, CanvasScaler, OnDisable);
    TARNIC_VIRTUAL_METHOD(b, CanvasScaler, ApplyScaling);
    TARNIC_VIRTUAL_METHOD(b, CanvasScaler, ScaleWorldCanvas);
    TARNIC_VIRTUAL_METHOD(b, CanvasScaler, ScaleFixedPixels);
    TARNIC_VIRTUAL_METHOD(b, CanvasScaler, ScaleToScreen);
    TARNIC_VIRTUAL_METHOD(b, CanvasScaler, ScaleFixedPhysical);
    TARNIC_METHOD(b, CanvasScaler, SetScaleFactor);
    TARNIC_METHOD(b, CanvasScaler, SetReferencePixelsPerUnit);
})
#undef VORLA_SCALER_HELP
