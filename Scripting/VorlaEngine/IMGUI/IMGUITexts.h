// The fixed texts of the managed immediate-mode GUI classes, in one table: the composite
// formats their ToString members pass to VorlaString::Format, the event type names and the
// logged errors.
#pragma once

#include <cstdint>

namespace VorlaEngine {
namespace IMGUITexts {

// Event: type name, character, modifiers, key code.
constexpr const char* kEventKeyCharacterFormat = "Event:{0}   Character:{1}   Modifiers:{2}   KeyCode:{3}";
// Event: type name, modifiers, key code.
constexpr const char* kEventKeyFormat = "Event:{0}   Modifiers:{1}   KeyCode:{2}";
// Event: type name, mouse position, modifiers.
constexpr const char* kEventMouseFormat = "Event:{0}   Position:{1} Modifiers:{2}";
// Event: type name, command name.
constexpr const char* kEventCommandFormat = "Event:{0}  \"{1}\"";

constexpr const char* kRectOffsetFormat = "RectOffset (l:{0} r:{1} t:{2} b:{3})";
constexpr const char* kGUIStyleFormat = "GUIStyle '{0}'";

constexpr const char* kDrawWithoutContent = "GUIStyle.Draw was called without content: nothing is drawn.";

// The names of the event types 0-16; other values print as their number.
constexpr const char* kEventTypeNames[] = {
    "mouseDown",   "mouseUp",         "mouseMove",      "mouseDrag",   "keyDown",      "keyUp",
    "scrollWheel", "repaint",         "layout",         "dragUpdated", "dragPerform",  "ignore",
    "used",        "ValidateCommand", "ExecuteCommand", "DragExited",  "ContextClick",
};
constexpr int32_t kEventTypeCount = sizeof(kEventTypeNames) / sizeof(kEventTypeNames[0]);

} // namespace IMGUITexts
} // namespace VorlaEngine
