#include "Scripting/VorlaEngine/IMGUI/GUILayoutEntry.h"

#include <cstdio>
#include <string>

#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicStringUtf8.h"
#include "Scripting/VorlaEngine/IMGUI/GUIContent.h"
#include "Scripting/VorlaEngine/IMGUI/GUIStyle.h"
#include "Scripting/VorlaEngine/IMGUI/RectOffset.h"

namespace VorlaEngine {

GUILayoutEntry::Statics& GUILayoutEntry::GetStatics()
{
    TarnicClass* klass = StaticClass();
    TarnicEnsureStatics(klass);
    return *static_cast<Statics*>(klass->m_StaticFields);
}

void GUILayoutEntry::Construct(float inMinWidth, float inMaxWidth, float inMinHeight, float inMaxHeight,
                               Ref<GUIStyle> inStyle)
{
    rect = Rect(0, 0, 0, 0);
    minWidth = inMinWidth;
    maxWidth = inMaxWidth;
    minHeight = inMinHeight;
    maxHeight = inMaxHeight;
    if (!inStyle)
        inStyle = GUIStyle::get_none();
    set_style(inStyle);
}

void GUILayoutEntry::Construct(float inMinWidth, float inMaxWidth, float inMinHeight, float inMaxHeight,
                               Ref<GUIStyle> inStyle, Ref<GUILayoutOptionArray> options)
{
    rect = Rect(0, 0, 0, 0);
    minWidth = inMinWidth;
    maxWidth = inMaxWidth;
    minHeight = inMinHeight;
    maxHeight = inMaxHeight;
    set_style(inStyle);
    ApplyOptions(options);
}

void GUILayoutEntry::set_style(Ref<GUIStyle> value)
{
    style = value;
    ApplyStyleSettings(value);
}

Ref<RectOffset> GUILayoutEntry::get_margin()
{
    return style->get_margin();
}

void GUILayoutEntry::SetHorizontal(float x, float width)
{
    rect.x = x;
    rect.width = width;
}

void GUILayoutEntry::SetVertical(float y, float height)
{
    rect.y = y;
    rect.height = height;
}

void GUILayoutEntry::ApplyStyleSettings(Ref<GUIStyle> inStyle)
{
    stretchWidth = inStyle->get_fixedWidth() == 0.0f && inStyle->get_stretchWidth() ? 1 : 0;
    stretchHeight = inStyle->get_fixedHeight() == 0.0f && inStyle->get_stretchHeight() ? 1 : 0;
    style = inStyle;
}

void GUILayoutEntry::ApplyOptions(Ref<GUILayoutOptionArray> options)
{
    if (!options)
        return;
    for (int32_t i = 0; i < options->GetLength(); ++i) {
        Ref<GUILayoutOption> option = options[i];
        switch (option->kind) {
        case GUILayoutOptionKind::fixedWidth:
            minWidth = maxWidth = TarnicUnbox<float>(option->value.Get());
            stretchWidth = 0;
            break;
        case GUILayoutOptionKind::fixedHeight:
            minHeight = maxHeight = TarnicUnbox<float>(option->value.Get());
            stretchHeight = 0;
            break;
        case GUILayoutOptionKind::minWidth:
            minWidth = TarnicUnbox<float>(option->value.Get());
            if (maxWidth < minWidth)
                maxWidth = minWidth;
            break;
        case GUILayoutOptionKind::maxWidth:
            maxWidth = TarnicUnbox<float>(option->value.Get());
            if (minWidth > maxWidth)
                minWidth = maxWidth;
            stretchWidth = 0;
            break;
        case GUILayoutOptionKind::minHeight:
            minHeight = TarnicUnbox<float>(option->value.Get());
            if (maxHeight < minHeight)
                maxHeight = minHeight;
            break;
        case GUILayoutOptionKind::maxHeight:
            maxHeight = TarnicUnbox<float>(option->value.Get());
            if (minHeight > maxHeight)
                minHeight = maxHeight;
            stretchHeight = 0;
            break;
        case GUILayoutOptionKind::stretchWidth:
            stretchWidth = TarnicUnbox<int32_t>(option->value.Get());
            break;
        case GUILayoutOptionKind::stretchHeight:
            stretchHeight = TarnicUnbox<int32_t>(option->value.Get());
            break;
        default:
            break;
        }
    }
    if (maxWidth != 0.0f && maxWidth < minWidth)
        maxWidth = minWidth;
    if (maxHeight != 0.0f && maxHeight < minHeight)
        maxHeight = minHeight;
}

Ref<TarnicString> GUILayoutEntry::ToString()
{
    std::string line(static_cast<size_t>(GetStatics().indent > 0 ? GetStatics().indent : 0), ' ');
    line += style ? tarnic_string_to_utf8(style->get_name().Get()) : std::string("<no style>");
    line += " " + tarnic_class_get_full_name(GetClass());
    char text[256];
    std::snprintf(text, sizeof(text), ": x %g-%g, y %g-%g   w %g-%g%s, h %g-%g%s", rect.x, rect.x + rect.width, rect.y,
                  rect.y + rect.height, minWidth, maxWidth, stretchWidth != 0 ? "+" : "", minHeight, maxHeight,
                  stretchHeight != 0 ? "+" : "");
    line += text;
    return tarnic_string_new(line.c_str());
}

GUIWordWrapLayoutEntry::GUIWordWrapLayoutEntry(Ref<GUIStyle> inStyle, Ref<GUIContent> inContent,
                                               Ref<GUILayoutOptionArray> options)
{
    Construct(0, 0, 0, 0, inStyle);
    content = TarnicNew<GUIContent>(inContent);
    ApplyOptions(options);
    forcedMinHeight = minHeight;
    forcedMaxHeight = maxHeight;
}

void GUIWordWrapLayoutEntry::CalcWidth()
{
    if (minWidth != 0.0f && maxWidth != 0.0f)
        return;
    float measuredMin = 0;
    float measuredMax = 0;
    style->CalcMinMaxWidth(content, measuredMin, measuredMax);
    if (minWidth == 0.0f)
        minWidth = measuredMin;
    if (maxWidth == 0.0f)
        maxWidth = measuredMax;
}

void GUIWordWrapLayoutEntry::CalcHeight()
{
    if (forcedMinHeight != 0.0f && forcedMaxHeight != 0.0f)
        return;
    const float height = style->CalcHeight(content, rect.width);
    minHeight = forcedMinHeight != 0.0f ? forcedMinHeight : height;
    maxHeight = forcedMaxHeight != 0.0f ? forcedMaxHeight : height;
}

} // namespace VorlaEngine

using VorlaEngine::GUILayoutEntry;
using VorlaEngine::GUILayoutOption;
using VorlaEngine::GUIWordWrapLayoutEntry;

TARNIC_DEFINE_ENUM(VorlaEngine::GUILayoutOptionKind, "VorlaEngine", "GUILayoutOptionKind",
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, fixedWidth),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, fixedHeight),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, minWidth),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, maxWidth),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, minHeight),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, maxHeight),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, stretchWidth),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, stretchHeight),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, alignStart),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, alignMiddle),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, alignEnd),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, alignJustify),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, equalSize),
                   TARNIC_ENUM_VALUE(VorlaEngine::GUILayoutOptionKind, spacing))

TARNIC_DEFINE_CLASS(VorlaEngine::GUILayoutOption, "VorlaEngine", "GUILayoutOption", [](TarnicClassBuilder& b) {
    TARNIC_FIELD(b, GUILayoutOption, kind, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutOption, value, kTarnicFieldPrivate);
})
TARNIC_DEFINE_CLASS(VorlaEngine::GUILayoutEntry, "VorlaEngine", "GUILayoutEntry", [](TarnicClassBuilder& b) {
    b.Statics<GUILayoutEntry::Statics>();
    TARNIC_STATIC_FIELD(b, GUILayoutEntry::Statics, indent, kTarnicFieldPrivate);
    TARNIC_FIELD(b, GUILayoutEntry, minWidth);
    TARNIC_FIELD(b, GUILayoutEntry, maxWidth);
    TARNIC_FIELD(b, GUILayoutEntry, minHeight);
    TARNIC_FIELD(b, GUILayoutEntry, maxHeight);
    TARNIC_FIELD(b, GUILayoutEntry, rect);
    TARNIC_FIELD(b, GUILayoutEntry, stretchWidth);
    TARNIC_FIELD(b, GUILayoutEntry, stretchHeight);
    TARNIC_FIELD(b, GUILayoutEntry, style);
    TARNIC_METHOD(b, GUILayoutEntry, get_style);
    TARNIC_METHOD(b, GUILayoutEntry, set_style);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutEntry, get_margin);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutEntry, CalcWidth);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutEntry, CalcHeight);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutEntry, SetHorizontal);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutEntry, SetVertical);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutEntry, ApplyStyleSettings);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutEntry, ApplyOptions);
    TARNIC_VIRTUAL_METHOD(b, GUILayoutEntry, ToString);
})
TARNIC_DEFINE_CLASS(VorlaEngine::GUIWordWrapLayoutEntry, "VorlaEngine", "GUIWordWrapLayoutEntry",
                    [](TarnicClassBuilder& b) {
                        TARNIC_FIELD(b, GUIWordWrapLayoutEntry, content);
                        TARNIC_FIELD(b, GUIWordWrapLayoutEntry, forcedMinHeight);
                        TARNIC_FIELD(b, GUIWordWrapLayoutEntry, forcedMaxHeight);
                        TARNIC_VIRTUAL_METHOD(b, GUIWordWrapLayoutEntry, CalcWidth);
                        TARNIC_VIRTUAL_METHOD(b, GUIWordWrapLayoutEntry, CalcHeight);
                    })
