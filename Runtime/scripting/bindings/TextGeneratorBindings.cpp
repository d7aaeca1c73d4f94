// Internal calls of VorlaEngine.TextGenerator. The managed generator's first field holds
// its native TextGenerator; a null generator or one without (never made, or disposed)
// throws System.NullReferenceException "GetRef". Result lists are filled in place: their
// item array is reused when long enough, the records copied byte for byte.
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/foundation/math/Color.h"
#include "Runtime/foundation/memory/MemoryManager.h"
#include "Runtime/foundation/strings/EngineString.h"
#include "Runtime/scripting/bindings/BindingSupport.h"
#include "Runtime/scripting/bindings/RegisterAllInternalCalls.h"
#include "Runtime/scripting/bindings/TextScriptingClasses.h"
#include "Runtime/text-and-ui/text/Font.h"
#include "Runtime/text-and-ui/text/TextGenerator.h"

namespace {

struct RectValue
{
    float x, y, width, height;
};

TextGenerator*& GeneratorSlot(ScriptingObjectPtr generator)
{
    return *static_cast<TextGenerator**>(ManagedObjectUnbox(generator));
}

TextGenerator& GeneratorOrThrow(ScriptingObjectPtr generator)
{
    if (generator == nullptr || GeneratorSlot(generator) == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    return *GeneratorSlot(generator);
}

void TextGenerator_Init(ScriptingObjectPtr self)
{
    if (self == nullptr)
        ThrowManagedNullReferenceException("GetRef");
    GeneratorSlot(self) = VorlaNew<TextGenerator>(kMemLabelNewDelete);
}

// The slot is cleared with the free, so a second call (an explicit dispose, then the
// finalizer's) frees nothing.
void TextGenerator_Dispose_cpp(ScriptingObjectPtr self)
{
    if (self == nullptr)
        return;
    TextGenerator* generator = GeneratorSlot(self);
    GeneratorSlot(self) = nullptr;
    if (generator != nullptr)
        VorlaDelete(generator, kMemLabelNewDelete);
}

// Clamped to [0, 1] (NaN to 0), × 255, + 0.5, truncated.
uint8_t ColorByte(float channel)
{
    const float c = !(channel > 0.0f) ? 0.0f : channel > 1.0f ? 1.0f : channel;
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

int32_t TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
    ScriptingObjectPtr self, ScriptingStringPtr text, ScriptingObjectPtr font, const ColorRGBA* color, int32_t fontSize,
    float scaleFactor, float lineSpacing, int32_t fontStyle, int32_t richText, int32_t bestFit, int32_t minSize,
    int32_t maxSize, int32_t verticalOverflow, int32_t horizontalOverflow, int32_t updateBounds, int32_t anchor,
    float extentsX, float extentsY, float pivotX, float pivotY, int32_t generateOutOfBounds, int32_t alignByGeometry)
{
    TextGenerator& generator = GeneratorOrThrow(self);
    const EngineString utf8 = ManagedStringToUtf8(text);
    TextGenerationParameters p;
    p.text = utf8.c_str();
    p.textBytes = utf8.size();
    p.font = static_cast<TextRenderingPrivate::Font*>(ManagedObjectGetNativePtr(font));
    p.color = ColorRGBA32(ColorByte(color->r), ColorByte(color->g), ColorByte(color->b), ColorByte(color->a));
    p.fontSize = fontSize;
    p.fontStyle = fontStyle;
    p.richText = ManagedBoolean(richText);
    p.bestFit = ManagedBoolean(bestFit);
    p.scaleFactor = scaleFactor;
    p.lineSpacing = lineSpacing;
    p.bestFitMinSize = minSize;
    p.bestFitMaxSize = maxSize;
    p.verticalOverflow = verticalOverflow;
    p.horizontalOverflow = horizontalOverflow;
    p.updateBounds = ManagedBoolean(updateBounds);
    p.anchor = anchor;
    p.extents = Vector2f(extentsX, extentsY);
    p.pivot = Vector2f(pivotX, pivotY);
    p.snapOffset = false;
    p.generateOutOfBounds = ManagedBoolean(generateOutOfBounds);
    p.alignByGeometry = ManagedBoolean(alignByGeometry);
    generator.Populate(p);
    return generator.IsGenerated() ? 1 : 0;
}

void TextGenerator_INTERNAL_get_rectExtents(ScriptingObjectPtr self, RectValue* value)
{
    const Vector2f& extents = GeneratorOrThrow(self).GetExtents();
    *value = RectValue{0.0f, 0.0f, extents.x, extents.y};
}

int32_t TextGenerator_get_vertexCount(ScriptingObjectPtr self)
{
    return GeneratorOrThrow(self).GetVertexCount();
}

int32_t TextGenerator_get_characterCount(ScriptingObjectPtr self)
{
    return GeneratorOrThrow(self).GetCharacterCount();
}

int32_t TextGenerator_get_lineCount(ScriptingObjectPtr self)
{
    return GeneratorOrThrow(self).GetLineCount();
}

template <class T> T& FieldAt(ScriptingObjectPtr object, ScriptingFieldPtr field)
{
    return *reinterpret_cast<T*>(reinterpret_cast<char*>(object) + ManagedFieldGetOffset(field));
}

// Copies count records of size bytes into the list, which must be a List`1 of the record's
// class (anything else would take bytes of another layout).
void FillList(ScriptingObjectPtr list, ScriptingClassPtr elementClass, const void* records, size_t count, size_t size)
{
    ScriptingClassPtr listClass = ManagedObjectGetClass(list);
    ScriptingFieldPtr itemsField = ManagedClassIsGenericList(listClass) ? ManagedListGetItemsField(listClass) : nullptr;
    ScriptingFieldPtr sizeField = itemsField != nullptr ? ManagedListGetSizeField(listClass) : nullptr;
    ScriptingFieldPtr versionField = itemsField != nullptr ? ManagedListGetVersionField(listClass) : nullptr;
    if (sizeField == nullptr || versionField == nullptr)
        ThrowManagedArgumentException("The results list is not a List`1.");
    ScriptingClassPtr listElement = ManagedTypeRecordGetClassOrElementClass(ManagedFieldGetTypeRecord(itemsField));
    if (elementClass == nullptr)
        elementClass = listElement;
    if (listElement != elementClass)
        ThrowManagedArgumentException("The results list holds %s, not %s.", ManagedClassGetName(listElement),
                                      ManagedClassGetName(elementClass));
    const int32_t n = static_cast<int32_t>(count);
    ScriptingArrayPtr items = FieldAt<ScriptingArrayPtr>(list, itemsField);
    if (ManagedArrayLength(items) < n) {
        items = ManagedArrayNew(elementClass, n);
        if (items == nullptr)
            ThrowManagedArgumentException("The results list could not grow to %d elements.", n);
        FieldAt<ScriptingArrayPtr>(list, itemsField) = items;
    }
    if (n > 0)
        std::memcpy(ManagedArrayElementAddress(items, 0, size), records, count * size);
    FieldAt<int32_t>(list, sizeField) = n;
    ++FieldAt<int32_t>(list, versionField);
}

template <class Record>
void CopyRecords(ScriptingObjectPtr self, ScriptingObjectPtr list, ScriptingClassPtr elementClass,
                 const dynamic_array<Record>& (TextGenerator::*records)() const)
{
    if (list == nullptr)
        ThrowManagedArgumentException("The results list cannot be null");
    const dynamic_array<Record>& array = (GeneratorOrThrow(self).*records)();
    FillList(list, elementClass, array.data(), array.size(), sizeof(Record));
}

void TextGenerator_GetVerticesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    CopyRecords(self, list, GetTextScriptingClasses().uiVertex, &TextGenerator::GetVertices);
}

void TextGenerator_GetCharactersInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    CopyRecords(self, list, GetTextScriptingClasses().uiCharInfo, &TextGenerator::GetCharacters);
}

void TextGenerator_GetLinesInternal(ScriptingObjectPtr self, ScriptingObjectPtr list)
{
    CopyRecords(self, list, GetTextScriptingClasses().uiLineInfo, &TextGenerator::GetLines);
}

} // namespace

void RegisterTextGeneratorBindings()
{
    RegisterBinding("VorlaEngine.TextGenerator::Init", &TextGenerator_Init);
    RegisterBinding("VorlaEngine.TextGenerator::Dispose_cpp", &TextGenerator_Dispose_cpp);
    RegisterBinding("VorlaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp",
                    &TextGenerator_INTERNAL_CALL_Populate_Internal_cpp);
    RegisterBinding("VorlaEngine.TextGenerator::INTERNAL_get_rectExtents", &TextGenerator_INTERNAL_get_rectExtents);
    RegisterBinding("VorlaEngine.TextGenerator::get_vertexCount", &TextGenerator_get_vertexCount);
    RegisterBinding("VorlaEngine.TextGenerator::GetVerticesInternal", &TextGenerator_GetVerticesInternal);
    RegisterBinding("VorlaEngine.TextGenerator::get_characterCount", &TextGenerator_get_characterCount);
    RegisterBinding("VorlaEngine.TextGenerator::GetCharactersInternal", &TextGenerator_GetCharactersInternal);
    RegisterBinding("VorlaEngine.TextGenerator::get_lineCount", &TextGenerator_get_lineCount);
    RegisterBinding("VorlaEngine.TextGenerator::GetLinesInternal", &TextGenerator_GetLinesInternal);
}
