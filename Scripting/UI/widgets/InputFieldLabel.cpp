// How the input field shows its text: the label cut to the window of characters that fits,
// with composition and masking; line and character lookups between indices and points; the
// caret blink; and the caret object drawing the caret bar or the selection rectangles.
#include "Scripting/UI/core/CanvasUpdateRegistry.h"
#include "Scripting/UI/graphics/Graphic.h"
#include "Scripting/UI/graphics/Text.h"
#include "Scripting/UI/graphics/VertexHelper.h"
#include "Scripting/UI/layout/LayoutElement.h"
#include "Scripting/UI/widgets/InputField.h"
#include "Scripting/VorlaEngine/application/Application.h"
#include "Scripting/VorlaEngine/application/Display.h"
#include "Scripting/VorlaEngine/input/Input.h"
#include "Scripting/VorlaEngine/math/Mathf.h"
#include "Scripting/VorlaEngine/objects/GameObject.h"
#include "Scripting/VorlaEngine/objects/RectTransform.h"
#include "Scripting/VorlaEngine/rendering/Camera.h"
#include "Scripting/VorlaEngine/rendering/Mesh.h"
#include "Scripting/VorlaEngine/rendering/Texture2D.h"
#include "Scripting/VorlaEngine/text/Font.h"
#include "Scripting/VorlaEngine/text/TextGenerator.h"
#include "Scripting/VorlaEngine/ui/Canvas.h"
#include "Scripting/VorlaEngine/ui/CanvasRenderer.h"
#include "Scripting/VorlaEngine/ui/RectTransformUtility.h"

namespace VorlaEngine::UI {

namespace {

constexpr char kCaretSuffix[] = " caret";
constexpr int32_t kNotSavedHideFlags = 52;

// Clears the label guard however the update leaves.
struct GuardScope
{
    bool& flag;
    explicit GuardScope(bool& f) : flag(f) { flag = true; }
    ~GuardScope() { flag = false; }
};

Ref<System::String> Composition()
{
    Ref<System::String> composition = Input::get_compositionString();
    return composition ? composition : Ref<System::String>(System::String::get_Empty());
}

float Bottom(const UILineInfo& line)
{
    return line.topY - static_cast<float>(line.height);
}

} // namespace

Ref<TextGenerator> InputField::get_inputTextGenerator()
{
    if (!m_InputTextGenerator)
        m_InputTextGenerator = TarnicNew<TextGenerator>();
    return m_InputTextGenerator;
}

void InputField::MarkGeometryDirty()
{
    CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(this);
}

void InputField::Rebuild(RebuildPhase phase)
{
    if (phase == RebuildPhase::LateBeforeRender)
        UpdateCaretGeometry();
}

void InputField::UpdateLabel()
{
    if (!IsLiveObject(m_TextLabel) || !IsLiveObject(m_TextLabel->get_font()) || m_LabelUpdateGuard)
        return;
    GuardScope guard(m_LabelUpdateGuard);
    Ref<System::String> composition = Composition();
    Ref<System::String> full = m_Text;
    if (composition->get_Length() > 0) {
        const int32_t at = ClampIndex(m_CaretIndex);
        full = System::String::Concat(m_Text->Substring(0, at), composition, m_Text->Substring(at));
    }
    Ref<System::String> shown = full;
    if (m_InputType == InputKind::Masked) {
        const int32_t length = full->get_Length();
        shown = tarnic_string_new_size(length);
        for (int32_t i = 0; i < length; ++i)
            shown->GetMutableChars()[i] = m_AsteriskChar;
    }
    if (IsLiveObject(m_PlaceholderGraphic))
        m_PlaceholderGraphic->set_enabled(full->get_Length() == 0);
    if (!m_Editing) {
        m_VisibleStart = 0;
        m_VisibleEnd = m_Text->get_Length();
    }
    if (full->get_Length() > 0) {
        const Vector2 size = m_TextLabel->get_rectTransform()->get_rect().get_size();
        TextGenerationSettings settings = m_TextLabel->BuildGenerationSettings(size);
        settings.generateOutOfBounds = true;
        get_inputTextGenerator()->Populate(shown, settings);
        FitVisibleRange(SelectionEndWithComposition());
        const int32_t length = shown->get_Length();
        const int32_t start = std::clamp(m_VisibleStart, 0, length);
        const int32_t end = std::clamp(m_VisibleEnd, start, length);
        shown = shown->Substring(start, end - start);
        ShowCaret();
    }
    m_TextLabel->set_text(shown);
    MarkGeometryDirty();
}

void InputField::FitVisibleRange(int32_t pos)
{
    Ref<TextGenerator> generator = get_inputTextGenerator();
    const int32_t lineCount = generator->get_lineCount();
    if (lineCount <= 0)
        return;
    const Vector2 extents = generator->get_rectExtents().get_size();
    const int32_t visible = generator->get_characterCountVisible();
    Ref<List<UICharInfo>> chars = generator->get_characters();
    auto width = [&](int32_t i) { return i >= 0 && i < chars->get_Count() ? chars->get_Item(i).charWidth : 0.0f; };
    pos = std::clamp(pos, 0, visible);
    if (!get_isMultiLine()) {
        m_VisibleEnd = std::clamp(m_VisibleEnd, 0, visible);
        m_VisibleStart = std::clamp(m_VisibleStart, 0, m_VisibleEnd);
        float sum = 0.0f;
        if (pos > m_VisibleEnd || (pos == m_VisibleEnd && m_VisibleStart > 0)) {
            m_VisibleEnd = pos;
            m_VisibleStart = 0;
            for (int32_t i = pos - 1; i >= 0; --i) {
                if (sum + width(i) > extents.x) {
                    m_VisibleStart = i + 1;
                    break;
                }
                sum += width(i);
            }
        } else {
            m_VisibleStart = std::min(m_VisibleStart, pos);
            m_VisibleEnd = m_VisibleStart;
        }
        while (m_VisibleEnd < visible && sum + width(m_VisibleEnd) <= extents.x) {
            sum += width(m_VisibleEnd);
            ++m_VisibleEnd;
        }
        return;
    }
    Ref<List<UILineInfo>> lines = generator->get_lines();
    auto fits = [&](int32_t top, float bottom) { return lines->get_Item(top).topY - bottom <= extents.y; };
    if (m_VisibleEnd < pos) {
        const int32_t caretLine = LineOf(generator, pos);
        m_VisibleEnd = LineEnd(generator, caretLine);
        const float bottom = Bottom(lines->get_Item(caretLine));
        int32_t start = caretLine;
        while (start > 0 && fits(start - 1, bottom))
            --start;
        m_VisibleStart = LineStart(generator, start);
        return;
    }
    if (m_VisibleStart > pos)
        m_VisibleStart = LineStart(generator, LineOf(generator, pos));
    int32_t start = LineOf(generator, m_VisibleStart);
    const float top = lines->get_Item(start).topY;
    int32_t end = start;
    float bottom = Bottom(lines->get_Item(lineCount - 1));
    while (end < lineCount - 1) {
        bottom = Bottom(lines->get_Item(end + 1));
        if (top - bottom > extents.y)
            break;
        ++end;
    }
    m_VisibleEnd = LineEnd(generator, end);
    while (start > 0 && fits(start - 1, bottom))
        --start;
    m_VisibleStart = LineStart(generator, start);
}

int32_t InputField::LineOf(Ref<TextGenerator> generator, int32_t index)
{
    Ref<List<UILineInfo>> lines = generator->get_lines();
    const int32_t count = lines->get_Count();
    for (int32_t k = 0; k + 1 < count; ++k)
        if (lines->get_Item(k + 1).startCharIndex > index)
            return k;
    return count > 0 ? count - 1 : 0;
}

int32_t InputField::LineStart(Ref<TextGenerator> generator, int32_t line)
{
    Ref<List<UILineInfo>> lines = generator->get_lines();
    if (lines->get_Count() == 0)
        return 0;
    return lines->get_Item(std::clamp(line, 0, lines->get_Count() - 1)).startCharIndex;
}

int32_t InputField::LineEnd(Ref<TextGenerator> generator, int32_t line)
{
    Ref<List<UILineInfo>> lines = generator->get_lines();
    line = std::max(line, 0);
    if (line + 1 < lines->get_Count())
        return lines->get_Item(line + 1).startCharIndex - 1;
    return generator->get_characterCountVisible();
}

int32_t InputField::IndexOneLineUp(int32_t index, bool toFirst)
{
    Ref<TextGenerator> generator = get_inputTextGenerator();
    Ref<List<UICharInfo>> chars = generator->get_characters();
    if (index < 0 || index >= generator->get_characterCount() || index >= chars->get_Count())
        return 0;
    const float x = chars->get_Item(index).cursorPosition.x;
    const int32_t line = LineOf(generator, index);
    if (line <= 0)
        return toFirst ? 0 : index;
    Ref<List<UILineInfo>> lines = generator->get_lines();
    const int32_t end = lines->get_Item(line).startCharIndex - 1;
    for (int32_t j = lines->get_Item(line - 1).startCharIndex; j < end && j < chars->get_Count(); ++j)
        if (chars->get_Item(j).cursorPosition.x >= x)
            return j;
    return end;
}

int32_t InputField::IndexOneLineDown(int32_t index, bool toLast)
{
    Ref<TextGenerator> generator = get_inputTextGenerator();
    Ref<List<UICharInfo>> chars = generator->get_characters();
    const int32_t length = m_Text->get_Length();
    if (index < 0 || index >= generator->get_characterCountVisible() || index >= chars->get_Count())
        return length;
    const float x = chars->get_Item(index).cursorPosition.x;
    const int32_t line = LineOf(generator, index);
    Ref<List<UILineInfo>> lines = generator->get_lines();
    if (line + 1 >= lines->get_Count())
        return toLast ? length : index;
    const int32_t end = LineEnd(generator, line + 1);
    for (int32_t j = lines->get_Item(line + 1).startCharIndex; j < end && j < chars->get_Count(); ++j)
        if (chars->get_Item(j).cursorPosition.x >= x)
            return j;
    return end;
}

int32_t InputField::LineAtLocalY(Vector2 point)
{
    if (!get_isMultiLine())
        return 0;
    Ref<TextGenerator> generator = m_TextLabel->get_renderGenerator();
    Ref<List<UILineInfo>> lines = generator->get_lines();
    const float y = point.y * m_TextLabel->get_pixelsPerUnit();
    float previousBottom = 0.0f;
    for (int32_t i = 0; i < lines->get_Count(); ++i) {
        const UILineInfo line = lines->get_Item(i);
        const float top = line.topY;
        const float bottom = Bottom(line);
        if (y > top)
            return y > top - 0.5f * (top - previousBottom) ? i - 1 : i;
        if (y > bottom)
            return i;
        previousBottom = bottom;
    }
    return lines->get_Count();
}

int32_t InputField::CharacterIndexAtLocalPoint(Vector2 point)
{
    if (!IsLiveObject(m_TextLabel))
        return 0;
    Ref<TextGenerator> generator = m_TextLabel->get_renderGenerator();
    Ref<List<UILineInfo>> lines = generator->get_lines();
    if (lines->get_Count() == 0)
        return 0;
    const int32_t line = LineAtLocalY(point);
    if (line < 0)
        return 0;
    const int32_t visible = generator->get_characterCountVisible();
    if (line >= lines->get_Count())
        return visible;
    const float ppu = m_TextLabel->get_pixelsPerUnit();
    Ref<List<UICharInfo>> chars = generator->get_characters();
    const int32_t end = LineEnd(generator, line);
    for (int32_t i = lines->get_Item(line).startCharIndex; i < end && i < visible && i < chars->get_Count(); ++i) {
        const UICharInfo info = chars->get_Item(i);
        const float cx = info.cursorPosition.x / ppu;
        if (point.x - cx < cx + info.charWidth / ppu - point.x)
            return i;
    }
    return end;
}

bool InputField::IsSelectionVisible()
{
    const int32_t a = CaretWithComposition();
    const int32_t b = SelectionEndWithComposition();
    return a >= m_VisibleStart && a <= m_VisibleEnd && b >= m_VisibleStart && b <= m_VisibleEnd;
}

void InputField::ShowCaret()
{
    if (!m_Editing)
        return;
    m_CaretShown = true;
    m_BlinkStartTime = Time::get_unscaledTime();
    StartCaretBlink();
}

void InputField::StartCaretBlink()
{
    if (!m_Editing)
        return;
    if (m_CaretBlinkRate > 0.0f) {
        if (!m_BlinkRoutine)
            m_BlinkRoutine = StartCoroutine(BlinkCaret());
    } else {
        m_CaretShown = true;
    }
}

TarnicCoroutine InputField::BlinkCaret()
{
    m_CaretShown = true;
    co_yield nullptr;
    while (m_Editing && m_CaretBlinkRate > 0.0f) {
        const float period = 1.0f / m_CaretBlinkRate;
        const bool on = Mathf::Repeat(Time::get_unscaledTime() - m_BlinkStartTime, period) < period * 0.5f;
        if (on != m_CaretShown) {
            m_CaretShown = on;
            if (!get_hasSelection())
                MarkGeometryDirty();
        }
        co_yield nullptr;
    }
    m_BlinkRoutine = nullptr;
}

void InputField::AlignCaretRect()
{
    if (!IsLiveObject(m_TextLabel) || !IsLiveObject(m_CaretRect))
        return;
    Ref<RectTransform> label = m_TextLabel->get_rectTransform();
    Ref<RectTransform> caret = m_CaretRect;
    if (caret->get_localPosition() != label->get_localPosition() ||
        caret->get_localRotation() != label->get_localRotation() ||
        caret->get_localScale() != label->get_localScale() || caret->get_anchorMin() != label->get_anchorMin() ||
        caret->get_anchorMax() != label->get_anchorMax() ||
        caret->get_anchoredPosition() != label->get_anchoredPosition() ||
        caret->get_sizeDelta() != label->get_sizeDelta() || caret->get_pivot() != label->get_pivot()) {
        caret->set_localPosition(label->get_localPosition());
        caret->set_localRotation(label->get_localRotation());
        caret->set_localScale(label->get_localScale());
        caret->set_anchorMin(label->get_anchorMin());
        caret->set_anchorMax(label->get_anchorMax());
        caret->set_anchoredPosition(label->get_anchoredPosition());
        caret->set_sizeDelta(label->get_sizeDelta());
        caret->set_pivot(label->get_pivot());
    }
}

void InputField::UpdateCaretGeometry()
{
    if (!get_hidesKeyboardInputLine())
        return;
    if (!IsLiveObject(m_CaretRenderer) && IsLiveObject(m_TextLabel)) {
        Ref<GameObject> caret = TarnicNew<GameObject>(
            System::String::Concat(get_gameObject()->get_name(), Ref<System::String>(tarnic_string_new(kCaretSuffix))));
        caret->set_hideFlags(kNotSavedHideFlags);
        // The rect transform replaces the plain one before the object joins the hierarchy.
        m_CaretRect = caret->AddComponent<RectTransform>();
        caret->get_transform()->SetParent(m_TextLabel->get_transform()->get_parent(), true);
        caret->get_transform()->SetAsFirstSibling();
        caret->set_layer(get_gameObject()->get_layer());
        m_CaretRenderer = caret->AddComponent<CanvasRenderer>();
        m_CaretRenderer->SetMaterial(Graphic::get_defaultGraphicMaterial(), Texture2D::get_whiteTexture());
        Ref<LayoutElement> layout = caret->AddComponent<LayoutElement>();
        if (layout)
            layout->set_ignoreLayout(true);
        AlignCaretRect();
    }
    if (!IsLiveObject(m_CaretRenderer))
        return;
    if (!IsLiveObject(m_CaretMesh))
        m_CaretMesh = TarnicNew<Mesh>();
    Ref<VertexHelper> helper = TarnicNew<VertexHelper>();
    FillCaretMesh(helper);
    helper->FillMesh(m_CaretMesh);
    helper->Dispose();
    m_CaretRenderer->SetMesh(m_CaretMesh);
}

void InputField::FillCaretMesh(Ref<VertexHelper> helper)
{
    helper->Clear();
    if (!m_Editing || !IsLiveObject(m_TextLabel))
        return;
    const Rect r = m_TextLabel->get_rectTransform()->get_rect();
    const Vector2 pivot = Text::AnchorToPivot(m_TextLabel->get_alignment());
    const Vector2 ref(Mathf::Lerp(r.get_xMin(), r.get_xMax(), pivot.x),
                      Mathf::Lerp(r.get_yMin(), r.get_yMax(), pivot.y));
    Vector2 offset = m_TextLabel->PixelAdjustPoint(ref) - ref + Vector2::Scale(r.get_size(), pivot);
    offset.x -= Mathf::Floor(0.5f + offset.x);
    offset.y -= Mathf::Floor(0.5f + offset.y);
    if (!get_hasSelection())
        AddCaretQuad(helper, offset);
    else
        AddSelectionQuads(helper, offset);
}

void InputField::AddCaretQuad(Ref<VertexHelper> helper, Vector2 offset)
{
    if (!m_CaretShown)
        return;
    if (!m_CaretQuad) {
        m_CaretQuad = Array<UIVertex>::New(4);
        for (int32_t i = 0; i < 4; ++i) {
            UIVertex v = UIVertex::simpleVertex();
            v.uv0 = Vector2(0, 0);
            m_CaretQuad[i] = v;
        }
    }
    const int32_t index = std::max(0, CaretWithComposition() - m_VisibleStart);
    Ref<TextGenerator> generator = m_TextLabel->get_renderGenerator();
    if (!generator)
        return;
    Ref<List<UILineInfo>> lines = generator->get_lines();
    if (lines->get_Count() == 0)
        return;
    Ref<List<UICharInfo>> chars = generator->get_characters();
    const float ppu = m_TextLabel->get_pixelsPerUnit();
    const Rect r = m_TextLabel->get_rectTransform()->get_rect();
    float x = index < generator->get_characterCount() && index < chars->get_Count()
                  ? chars->get_Item(index).cursorPosition.x
                  : 0.0f;
    x = std::min(x / ppu, r.get_xMax());
    const UILineInfo line = lines->get_Item(LineOf(generator, index));
    const float top = line.topY / ppu;
    const float height = static_cast<float>(line.height) / ppu;
    const Color32 color = Color32::op_Implicit(get_caretColor());
    const float w = static_cast<float>(m_CaretWidth);
    const Vector2 corners[4] = {{x, top - height}, {x + w, top - height}, {x + w, top}, {x, top}};
    const bool shift = offset != Vector2(0, 0);
    for (int32_t i = 0; i < 4; ++i) {
        UIVertex v = m_CaretQuad[i];
        v.color = color;
        Vector2 p = corners[i];
        if (shift)
            p = p + offset;
        v.position = Vector3(p.x, p.y, 0.0f);
        m_CaretQuad[i] = v;
    }
    helper->AddQuad(m_CaretQuad);
    float screenHeight = static_cast<float>(Screen::get_height());
    Ref<Canvas> canvas = m_TextLabel->get_canvas();
    if (IsLiveObject(canvas)) {
        const int32_t display = canvas->get_targetDisplay();
        Ref<Array<Ref<Display>>> displays = Display::GetStatics().displays;
        if (display > 0 && displays && display < displays->GetLength())
            screenHeight = static_cast<float>(displays[display]->get_renderingHeight());
    }
    Input::set_compositionCursorPos(Vector2(x, screenHeight - top));
}

void InputField::AddSelectionQuads(Ref<VertexHelper> helper, Vector2 offset)
{
    Ref<TextGenerator> generator = m_TextLabel->get_renderGenerator();
    if (!generator)
        return;
    Ref<List<UILineInfo>> lines = generator->get_lines();
    if (lines->get_Count() == 0)
        return;
    Ref<List<UICharInfo>> chars = generator->get_characters();
    const int32_t a = std::max(0, CaretWithComposition() - m_VisibleStart);
    const int32_t b = std::max(0, SelectionEndWithComposition() - m_VisibleStart);
    int32_t start = std::min(a, b);
    const int32_t last = std::max(a, b) - 1;
    int32_t line = LineOf(generator, start);
    int32_t lineEnd = LineEnd(generator, line);
    const float ppu = m_TextLabel->get_pixelsPerUnit();
    const Rect r = m_TextLabel->get_rectTransform()->get_rect();
    UIVertex vertex = UIVertex::simpleVertex();
    vertex.uv0 = Vector2(0, 0);
    vertex.color = Color32::op_Implicit(m_SelectionColor);
    const int32_t count = std::min(generator->get_characterCount(), chars->get_Count());
    for (int32_t i = start; i <= last && i < count; ++i) {
        if (i != lineEnd && i != last)
            continue;
        if (line >= lines->get_Count())
            break;
        const UILineInfo info = lines->get_Item(line);
        const UICharInfo first = chars->get_Item(start);
        const UICharInfo end = chars->get_Item(i);
        const Vector2 p0(first.cursorPosition.x / ppu, info.topY / ppu);
        Vector2 p1((end.cursorPosition.x + end.charWidth) / ppu, p0.y - static_cast<float>(info.height) / ppu);
        // Ends outside the label close at its right edge, and never left of its left one.
        if (p1.x > r.get_xMax() || p1.x < r.get_xMin())
            p1.x = p1.x < r.get_xMin() ? r.get_xMin() : r.get_xMax();
        const int32_t n = helper->get_vertexCount();
        const Vector2 corners[4] = {{p0.x, p1.y}, {p1.x, p1.y}, {p1.x, p0.y}, {p0.x, p0.y}};
        for (const Vector2& c : corners) {
            vertex.position = Vector3(c.x + offset.x, c.y + offset.y, 0.0f);
            helper->AddVert(vertex);
        }
        helper->AddTriangle(n, n + 1, n + 2);
        helper->AddTriangle(n + 2, n + 3, n);
        start = i + 1;
        ++line;
        lineEnd = LineEnd(generator, line);
    }
}

Vector2 InputField::ScreenToLocal(Vector2 screen)
{
    if (!IsLiveObject(m_TextLabel))
        return screen;
    Ref<Canvas> canvas = m_TextLabel->get_canvas();
    if (!IsLiveObject(canvas))
        return screen;
    if (canvas->get_renderMode() == 0) {
        const Vector3 local = m_TextLabel->get_transform()->InverseTransformPoint(Vector3(screen.x, screen.y, 0.0f));
        return Vector2(local.x, local.y);
    }
    Ref<Camera> camera = canvas->get_worldCamera();
    if (!IsLiveObject(camera))
        return Vector2(0, 0);
    Vector2 local(0, 0);
    RectTransformUtility::ScreenPointToLocalPointInRectangle(m_TextLabel->get_rectTransform(), screen, camera, local);
    return local;
}

} // namespace VorlaEngine::UI
