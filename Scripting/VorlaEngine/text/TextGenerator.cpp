#include "Scripting/VorlaEngine/text/TextGenerator.h"

#include "Platform/tarnic/TarnicInternalCall.h"
#include "Platform/tarnic/TarnicRegistration.h"
#include "Scripting/VorlaEngine/debug/Debug.h"

namespace VorlaEngine {

namespace {
const char kDynamicSizeAndStyle[] = "Font {0} is not dynamic, which is required to override its size and style.";
const char kDynamicBestFit[] = "Font {0} is not dynamic, which is required for best fit.";

void WarnAboutStaticFont(Ref<Font> font, const char* format)
{
    Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(1);
    args->Data()[0] = font->get_name();
    Debug::LogWarningFormat(font, tarnic_string_new(format), args);
}
} // namespace

TextGenerator::TextGenerator(int32_t initialCapacity)
{
    m_Vertices = TarnicNew<List<UIVertex>>((initialCapacity + 1) * 4);
    m_Characters = TarnicNew<List<UICharInfo>>(initialCapacity + 1);
    m_Lines = TarnicNew<List<UILineInfo>>(20);
    Init();
}

// The base finalizer runs whether or not the disposal threw; the exception goes on after it.
void TextGenerator::Finalize()
{
    try {
        static_cast<System::IDisposable*>(this)->Dispose();
    } catch (...) {
        System::Object::Finalize();
        throw;
    }
    System::Object::Finalize();
}

TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings)
{
    if (Object::op_Implicit(settings.font) && settings.font->get_dynamic())
        return settings;
    if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal) {
        if (Object::op_Implicit(settings.font))
            WarnAboutStaticFont(settings.font, kDynamicSizeAndStyle);
        settings.fontSize = 0;
        settings.fontStyle = FontStyle::Normal;
    }
    if (settings.bestFit) {
        if (Object::op_Implicit(settings.font))
            WarnAboutStaticFont(settings.font, kDynamicBestFit);
        settings.bestFit = false;
    }
    return settings;
}

bool TextGenerator::Regenerate(Ref<System::String> str, TextGenerationSettings settings)
{
    m_LastText = str;
    m_Generated = true;
    m_VerticesFilled = false;
    m_CharactersFilled = false;
    m_LinesFilled = false;
    m_LastSettings = settings;
    const TextGenerationSettings s = ValidatedSettings(settings);
    m_LastResult =
        Populate_Internal(str, s.font, s.color, s.fontSize, s.scaleFactor, s.lineSpacing, s.fontStyle, s.richText,
                          s.bestFit, s.bestFitMinSize, s.bestFitMaxSize, s.verticalOverflow, s.horizontalOverflow,
                          s.updateBounds, s.anchor, s.extents, s.pivot, s.generateOutOfBounds, s.alignByGeometry);
    return m_LastResult;
}

bool TextGenerator::Populate(Ref<System::String> str, TextGenerationSettings settings)
{
    if (m_Generated && System::String::Equals(str, m_LastText) && settings.Equals(m_LastSettings))
        return m_LastResult;
    return Regenerate(str, settings);
}

float TextGenerator::GetPreferredWidth(Ref<System::String> str, TextGenerationSettings settings)
{
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().width;
}

float TextGenerator::GetPreferredHeight(Ref<System::String> str, TextGenerationSettings settings)
{
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    Populate(str, settings);
    return get_rectExtents().height;
}

Ref<List<UIVertex>> TextGenerator::get_verts()
{
    if (!m_VerticesFilled) {
        GetVertices(m_Vertices);
        m_VerticesFilled = true;
    }
    return m_Vertices;
}

Ref<List<UICharInfo>> TextGenerator::get_characters()
{
    if (!m_CharactersFilled) {
        GetCharacters(m_Characters);
        m_CharactersFilled = true;
    }
    return m_Characters;
}

Ref<List<UILineInfo>> TextGenerator::get_lines()
{
    if (!m_LinesFilled) {
        GetLines(m_Lines);
        m_LinesFilled = true;
    }
    return m_Lines;
}

int32_t TextGenerator::get_characterCountVisible()
{
    if (System::String::IsNullOrEmpty(m_LastText))
        return 0;
    return Mathf::Min(m_LastText->get_Length(), Mathf::Max(0, (get_vertexCount() - 4) / 4));
}

void TextGenerator::Init()
{
    typedef void (*Native)(TextGenerator*);
    TARNIC_ICALL(Native, "VorlaEngine.TextGenerator::Init()")(this);
}

void TextGenerator::Dispose_cpp()
{
    typedef void (*Native)(TextGenerator*);
    TARNIC_ICALL(Native, "VorlaEngine.TextGenerator::Dispose_cpp()")(this);
}

bool TextGenerator::Populate_Internal(Ref<System::String> str, Ref<Font> font, Color color, int32_t fontSize,
                                      float scaleFactor, float lineSpacing, FontStyle style, bool richText,
                                      bool resizeTextForBestFit, int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                                      int32_t verticalOverFlow, int32_t horizontalOverflow, bool updateBounds,
                                      TextAnchor anchor, Vector2 extents, Vector2 pivot, bool generateOutOfBounds,
                                      bool alignByGeometry)
{
    typedef int32_t (*Native)(TextGenerator*, System::String*, Font*, Color*, int32_t, float, float, int32_t, int32_t,
                              int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, float, float, float, float,
                              int32_t, int32_t);
    return TARNIC_ICALL(Native,
                        "VorlaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(VorlaEngine.TextGenerator,"
                        "System.String,VorlaEngine.Font,VorlaEngine.Color&,System.Int32,System.Single,System.Single,"
                        "VorlaEngine.FontStyle,System.Boolean,System.Boolean,System.Int32,System.Int32,System.Int32,"
                        "System.Int32,System.Boolean,VorlaEngine.TextAnchor,System.Single,System.Single,System.Single,"
                        "System.Single,System.Boolean,System.Boolean)")(
               this, str.Get(), font.Get(), &color, fontSize, scaleFactor, lineSpacing, static_cast<int32_t>(style),
               richText ? 1 : 0, resizeTextForBestFit ? 1 : 0, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow,
               horizontalOverflow, updateBounds ? 1 : 0, static_cast<int32_t>(anchor), extents.x, extents.y, pivot.x,
               pivot.y, generateOutOfBounds ? 1 : 0, alignByGeometry ? 1 : 0) != 0;
}

Rect TextGenerator::get_rectExtents()
{
    typedef void (*Native)(TextGenerator*, Rect*);
    Rect value;
    TARNIC_ICALL(Native, "VorlaEngine.TextGenerator::INTERNAL_get_rectExtents(VorlaEngine.Rect&)")(this, &value);
    return value;
}

int32_t TextGenerator::get_vertexCount()
{
    typedef int32_t (*Native)(TextGenerator*);
    return TARNIC_ICALL(Native, "VorlaEngine.TextGenerator::get_vertexCount()")(this);
}

int32_t TextGenerator::get_characterCount()
{
    typedef int32_t (*Native)(TextGenerator*);
    return TARNIC_ICALL(Native, "VorlaEngine.TextGenerator::get_characterCount()")(this);
}

int32_t TextGenerator::get_lineCount()
{
    typedef int32_t (*Native)(TextGenerator*);
    return TARNIC_ICALL(Native, "VorlaEngine.TextGenerator::get_lineCount()")(this);
}

void TextGenerator::GetVerticesInternal(Ref<System::Object> vertices)
{
    typedef void (*Native)(TextGenerator*, System::Object*);
    TARNIC_ICALL(Native, "VorlaEngine.TextGenerator::GetVerticesInternal(System.Object)")(this, vertices.Get());
}

void TextGenerator::GetCharactersInternal(Ref<System::Object> characters)
{
    typedef void (*Native)(TextGenerator*, System::Object*);
    TARNIC_ICALL(Native, "VorlaEngine.TextGenerator::GetCharactersInternal(System.Object)")(this, characters.Get());
}

void TextGenerator::GetLinesInternal(Ref<System::Object> lines)
{
    typedef void (*Native)(TextGenerator*, System::Object*);
    TARNIC_ICALL(Native, "VorlaEngine.TextGenerator::GetLinesInternal(System.Object)")(this, lines.Get());
}

} // namespace VorlaEngine

using VorlaEngine::TextGenerator;

TARNIC_DEFINE_CLASS(VorlaEngine::TextGenerator, "VorlaEngine", "TextGenerator", [](TarnicClassBuilder& b) {
    b.Field("m_Ptr", &TextGenerator::m_Ptr, kTarnicFieldNotSerialized);
    b.Field("m_LastText", &TextGenerator::m_LastText, kTarnicFieldPrivate);
    b.Field("m_LastSettings", &TextGenerator::m_LastSettings, kTarnicFieldPrivate);
    b.Field("m_Generated", &TextGenerator::m_Generated, kTarnicFieldPrivate);
    b.Field("m_LastResult", &TextGenerator::m_LastResult, kTarnicFieldPrivate);
    b.Field("m_Vertices", &TextGenerator::m_Vertices, kTarnicFieldPrivate);
    b.Field("m_Characters", &TextGenerator::m_Characters, kTarnicFieldPrivate);
    b.Field("m_Lines", &TextGenerator::m_Lines, kTarnicFieldPrivate);
    b.Field("m_VerticesFilled", &TextGenerator::m_VerticesFilled, kTarnicFieldPrivate);
    b.Field("m_CharactersFilled", &TextGenerator::m_CharactersFilled, kTarnicFieldPrivate);
    b.Field("m_LinesFilled", &TextGenerator::m_LinesFilled, kTarnicFieldPrivate);
    TARNIC_IMPLEMENTS(b, TextGenerator, System::IDisposable);
    b.Finalizer();
    TARNIC_METHOD(b, TextGenerator, Populate);
    TARNIC_METHOD(b, TextGenerator, GetPreferredWidth);
    TARNIC_METHOD(b, TextGenerator, GetPreferredHeight);
    TARNIC_METHOD(b, TextGenerator, Invalidate);
    TARNIC_METHOD(b, TextGenerator, get_verts);
    TARNIC_METHOD(b, TextGenerator, get_characters);
    TARNIC_METHOD(b, TextGenerator, get_lines);
    TARNIC_METHOD(b, TextGenerator, get_rectExtents);
    TARNIC_METHOD(b, TextGenerator, get_vertexCount);
    TARNIC_METHOD(b, TextGenerator, get_characterCount);
    TARNIC_METHOD(b, TextGenerator, get_lineCount);
    TARNIC_METHOD(b, TextGenerator, get_characterCountVisible);
    TARNIC_METHOD(b, TextGenerator, Dispose);
})
