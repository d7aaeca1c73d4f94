// The engine's form of a managed GUIContent for the length of one GUI call: text and
// tooltip borrowed from the managed strings, the image as a texture instance id.
#pragma once

#include <cstdint>

#include "Runtime/foundation/containers/UTF16String.h"
#include "Runtime/scripting/managed/ManagedTypes.h"

struct NativeGUIContent
{
    UTF16String text;
    UTF16String tooltip;
    int32_t image = 0;

    void Clear()
    {
        text = UTF16String();
        tooltip = UTF16String();
        image = 0;
    }
};

// The two process-wide records: the one of every GUI call and the prefix label's own.
void InitializeGUIContents();
void CleanupGUIContents();
NativeGUIContent& GetTemporaryGUIContent();
NativeGUIContent& GetPrefixLabelGUIContent();

// Reads m_Text, m_Image and m_Tooltip of the managed content; null content warns
// "GUIContent is null. Use GUIContent.none." and gives empty content.
void ScriptingGUIContentToNative(ScriptingObjectPtr content, NativeGUIContent& native);
NativeGUIContent& ScriptingGUIContentToTemporaryNative(ScriptingObjectPtr content);
