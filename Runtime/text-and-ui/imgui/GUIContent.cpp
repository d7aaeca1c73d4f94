#include "Runtime/text-and-ui/imgui/GUIContent.h"

#include <cstring>
#include <vector>

#include "Runtime/foundation/log/LogAssert.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/scripting/ManagedWrappers.h"
#include "Runtime/scripting/managed/ManagedRuntime.h"

namespace {

NativeGUIContent* s_Temporary = nullptr;
NativeGUIContent* s_PrefixLabel = nullptr;

// The field of that name in the object's class or its bases, read as a reference.
void* ReadReferenceField(ScriptingObjectPtr object, const char* name)
{
    std::vector<ScriptingFieldPtr> fields;
    for (ScriptingClassPtr klass = ManagedObjectGetClass(object); klass != nullptr;
         klass = ManagedClassGetParent(klass)) {
        fields.clear();
        ManagedClassGetFields(klass, fields);
        for (ScriptingFieldPtr field : fields) {
            if (std::strcmp(ManagedFieldGetName(field), name) != 0)
                continue;
            void* value = nullptr;
            std::memcpy(&value, reinterpret_cast<const char*>(object) + ManagedFieldGetOffset(field), sizeof(value));
            return value;
        }
    }
    return nullptr;
}

void Borrow(UTF16String& out, ScriptingStringPtr string)
{
    out = UTF16String();
    const int32_t length = ManagedStringGetLength(string);
    if (length > 0)
        out.BorrowManagedCharacters(ManagedStringGetChars(string), length);
}

} // namespace

void InitializeGUIContents()
{
    if (s_Temporary == nullptr)
        s_Temporary = VorlaNew<NativeGUIContent>(kMemLabelEditorGui);
    if (s_PrefixLabel == nullptr)
        s_PrefixLabel = VorlaNew<NativeGUIContent>(kMemLabelEditorGui);
}

void CleanupGUIContents()
{
    VorlaDelete(s_Temporary, kMemLabelEditorGui);
    VorlaDelete(s_PrefixLabel, kMemLabelEditorGui);
    s_Temporary = s_PrefixLabel = nullptr;
}

NativeGUIContent& GetTemporaryGUIContent()
{
    InitializeGUIContents();
    return *s_Temporary;
}

NativeGUIContent& GetPrefixLabelGUIContent()
{
    InitializeGUIContents();
    return *s_PrefixLabel;
}

void ScriptingGUIContentToNative(ScriptingObjectPtr content, NativeGUIContent& native)
{
    if (content == nullptr) {
        WarningString("GUIContent is null. Use GUIContent.none.");
        native.Clear();
        return;
    }
    Borrow(native.text, static_cast<ScriptingStringPtr>(ReadReferenceField(content, "m_Text")));
    Borrow(native.tooltip, static_cast<ScriptingStringPtr>(ReadReferenceField(content, "m_Tooltip")));
    ScriptingObjectPtr image = static_cast<ScriptingObjectPtr>(ReadReferenceField(content, "m_Image"));
    native.image = image != nullptr ? ManagedObjectGetInstanceID(image) : 0;
}

NativeGUIContent& ScriptingGUIContentToTemporaryNative(ScriptingObjectPtr content)
{
    NativeGUIContent& native = GetTemporaryGUIContent();
    ScriptingGUIContentToNative(content, native);
    return native;
}
