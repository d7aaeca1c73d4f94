#include "Platform/tarnic/text/TarnicFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Platform/tarnic/TarnicArray.h"
#include "Platform/tarnic/TarnicBox.h"
#include "Platform/tarnic/TarnicClassQueries.h"
#include "Platform/tarnic/TarnicEnum.h"
#include "Platform/tarnic/TarnicRuntime.h"
#include "Platform/tarnic/TarnicString.h"
#include "Platform/tarnic/invoke/TarnicInvoke.h"
#include "Platform/tarnic/text/TarnicTextExceptions.h"

namespace {

// A number as decimal digits: value = 0.d1 d2 d3 ... x 10^scale. No leading zeros; zero has
// no digits. Rounding works on the digits, half away from zero.
struct NumberBuffer
{
    std::string digits;
    int scale = 0;
    bool negative = false;
    bool integer = false;
    int defaultPrecision = 0; // digits of the general format
    uint64_t bits = 0;        // integers: the two's-complement value, for hexadecimal
    int bitWidth = 64;
};

void StripTrailingZeros(NumberBuffer& n)
{
    while (!n.digits.empty() && n.digits.back() == '0')
        n.digits.pop_back();
    if (n.digits.empty()) {
        n.scale = 0;
        n.negative = false;
    }
}

NumberBuffer FromInteger(uint64_t magnitude, bool negative, uint64_t bits, int bitWidth)
{
    NumberBuffer n;
    n.integer = true;
    n.negative = negative;
    n.bits = bits;
    n.bitWidth = bitWidth;
    if (magnitude != 0)
        n.digits = std::to_string(magnitude);
    n.scale = static_cast<int>(n.digits.size());
    n.defaultPrecision = n.scale > 0 ? n.scale : 1;
    StripTrailingZeros(n);
    return n;
}

NumberBuffer FromDouble(double value, int precision)
{
    NumberBuffer n;
    n.negative = std::signbit(value);
    n.defaultPrecision = precision;
    if (value != 0) {
        char text[64];
        std::snprintf(text, sizeof(text), "%.*e", precision - 1, std::fabs(value));
        const char* exponent = std::strchr(text, 'e');
        for (const char* p = text; p < exponent; ++p)
            if (*p >= '0' && *p <= '9')
                n.digits += *p;
        n.scale = std::atoi(exponent + 1) + 1;
    }
    StripTrailingZeros(n);
    return n;
}

// Keeps `count` digits, rounding the rest away (half away from zero).
void RoundTo(NumberBuffer& n, int count)
{
    int length = static_cast<int>(n.digits.size());
    if (count < 0) {
        n.digits.clear();
    } else if (count < length) {
        bool up = n.digits[count] >= '5';
        n.digits.resize(count);
        if (up) {
            int i = count;
            while (i > 0 && n.digits[i - 1] == '9')
                --i;
            if (i == 0) {
                n.digits = "1";
                n.scale += 1;
            } else {
                n.digits.resize(i);
                n.digits[i - 1] += 1;
            }
        }
    }
    StripTrailingZeros(n);
}

char DigitAt(const NumberBuffer& n, int index)
{
    return index >= 0 && index < static_cast<int>(n.digits.size()) ? n.digits[index] : '0';
}

void AppendAscii(std::u16string& out, const std::string& text)
{
    for (char c : text)
        out += static_cast<char16_t>(static_cast<unsigned char>(c));
}

// Integer part, then `decimals` decimals, grouped by thousands when asked.
std::string FixedText(const NumberBuffer& n, int decimals, bool grouping)
{
    std::string integerPart;
    if (n.scale > 0)
        for (int i = 0; i < n.scale; ++i)
            integerPart += DigitAt(n, i);
    else
        integerPart = "0";
    std::string out;
    if (grouping) {
        for (size_t i = 0; i < integerPart.size(); ++i) {
            if (i > 0 && (integerPart.size() - i) % 3 == 0)
                out += ',';
            out += integerPart[i];
        }
    } else {
        out = integerPart;
    }
    if (decimals > 0) {
        out += '.';
        for (int k = 0; k < decimals; ++k)
            out += DigitAt(n, n.scale + k);
    }
    return out;
}

std::string ExponentText(int exponent, char letter, int minimumDigits, bool plusSign)
{
    std::string out(1, letter);
    if (exponent < 0)
        out += '-';
    else if (plusSign)
        out += '+';
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    while (static_cast<int>(digits.size()) < minimumDigits)
        digits.insert(digits.begin(), '0');
    return out + digits;
}

std::string GeneralText(NumberBuffer n, int precision, char exponentLetter)
{
    if (precision <= 0)
        precision = n.defaultPrecision;
    RoundTo(n, precision);
    std::string sign = n.negative ? "-" : "";
    if (n.digits.empty())
        return "0";
    int exponent = n.scale - 1;
    if (exponent > -5 && exponent < precision) {
        int decimals = static_cast<int>(n.digits.size()) - n.scale;
        return sign + FixedText(n, decimals > 0 ? decimals : 0, false);
    }
    std::string out = sign + n.digits.substr(0, 1);
    if (n.digits.size() > 1)
        out += "." + n.digits.substr(1);
    return out + ExponentText(exponent, exponentLetter, 2, true);
}

[[noreturn]] void BadSpecifier()
{
    tarnic_raise_format_exception("Format specifier was invalid.");
}

// Splits "X12" into the letter and precision; false for a custom format.
bool ParseStandard(std::u16string_view format, char* letter, int* precision)
{
    if (format.empty()) {
        *letter = 'G';
        *precision = -1;
        return true;
    }
    char16_t c = format[0];
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || format.size() > 3)
        return false;
    int value = -1;
    for (size_t i = 1; i < format.size(); ++i) {
        if (format[i] < '0' || format[i] > '9')
            return false;
        value = (value < 0 ? 0 : value * 10) + (format[i] - '0');
    }
    *letter = static_cast<char>(c);
    *precision = value;
    return true;
}

std::string HexText(const NumberBuffer& n, int precision, bool upper)
{
    uint64_t value = n.bitWidth >= 64 ? n.bits : (n.bits & ((uint64_t(1) << n.bitWidth) - 1));
    char text[32];
    std::snprintf(text, sizeof(text), upper ? "%llX" : "%llx", static_cast<unsigned long long>(value));
    std::string out = text;
    while (static_cast<int>(out.size()) < precision)
        out.insert(out.begin(), '0');
    return out;
}

std::string StandardText(NumberBuffer n, char letter, int precision)
{
    char upper = letter >= 'a' ? static_cast<char>(letter - 32) : letter;
    switch (upper) {
    case 'D': {
        if (!n.integer)
            BadSpecifier();
        std::string digits = n.digits.empty() ? "0" : FixedText(n, 0, false);
        while (static_cast<int>(digits.size()) < precision)
            digits.insert(digits.begin(), '0');
        return (n.negative ? "-" : "") + digits;
    }
    case 'X':
        if (!n.integer)
            BadSpecifier();
        return HexText(n, precision, letter == 'X');
    case 'F':
    case 'N': {
        int decimals = precision >= 0 ? precision : 2;
        RoundTo(n, n.scale + decimals);
        return (n.negative ? "-" : "") + FixedText(n, decimals, upper == 'N');
    }
    case 'P': {
        int decimals = precision >= 0 ? precision : 2;
        if (!n.digits.empty())
            n.scale += 2;
        RoundTo(n, n.scale + decimals);
        return (n.negative ? "-" : "") + FixedText(n, decimals, true) + " %";
    }
    case 'E': {
        int decimals = precision >= 0 ? precision : 6;
        RoundTo(n, decimals + 1);
        std::string out = n.negative ? "-" : "";
        out += DigitAt(n, 0);
        if (decimals > 0) {
            out += '.';
            for (int k = 1; k <= decimals; ++k)
                out += DigitAt(n, k);
        }
        return out + ExponentText(n.digits.empty() ? 0 : n.scale - 1, letter, 3, true);
    }
    case 'G':
        if (n.integer && precision <= 0)
            return (n.negative ? "-" : "") + (n.digits.empty() ? std::string("0") : FixedText(n, 0, false));
        return GeneralText(n, precision, letter == 'g' ? 'e' : 'E');
    default:
        BadSpecifier();
    }
}

// ---- custom formats -----------------------------------------------------------------------

// Splits at unquoted ';' into at most three sections.
int SplitSections(std::u16string_view format, std::u16string_view* sections)
{
    int count = 0;
    size_t start = 0;
    char16_t quote = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        char16_t c = format[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\') {
            ++i;
        } else if (c == ';' && count < 2) {
            sections[count++] = format.substr(start, i - start);
            start = i + 1;
        }
    }
    sections[count++] = format.substr(start);
    return count;
}

struct CustomLayout
{
    int integerSlots = 0;
    int firstZeroSlot = -1; // integer slot of the first '0'
    int decimalSlots = 0;
    int lastZeroDecimal = 0; // decimals forced by '0' placeholders
    bool grouping = false;
    int percent = 0;
    int scaling = 0; // thousands divisors from commas right of the digits
};

CustomLayout ScanLayout(std::u16string_view section)
{
    CustomLayout layout;
    bool decimal = false;
    int pendingCommas = 0;
    char16_t quote = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        char16_t c = section[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            continue;
        }
        switch (c) {
        case '\'':
        case '"':
            quote = c;
            break;
        case '\\':
            ++i;
            break;
        case '0':
        case '#':
            if (decimal) {
                ++layout.decimalSlots;
                if (c == '0')
                    layout.lastZeroDecimal = layout.decimalSlots;
            } else {
                if (pendingCommas > 0 && layout.integerSlots > 0)
                    layout.grouping = true;
                pendingCommas = 0;
                if (c == '0' && layout.firstZeroSlot < 0)
                    layout.firstZeroSlot = layout.integerSlots;
                ++layout.integerSlots;
            }
            break;
        case '.':
            if (!decimal) {
                layout.scaling += layout.integerSlots > 0 ? pendingCommas : 0;
                pendingCommas = 0;
                decimal = true;
            }
            break;
        case ',':
            if (!decimal)
                ++pendingCommas;
            break;
        case '%':
            ++layout.percent;
            break;
        default:
            break;
        }
    }
    if (!decimal && layout.integerSlots > 0)
        layout.scaling += pendingCommas;
    return layout;
}

std::u16string CustomText(const NumberBuffer& value, std::u16string_view format)
{
    std::u16string_view sections[3];
    int sectionCount = SplitSections(format, sections);
    int chosen = 0;
    if (value.negative && sectionCount >= 2 && !sections[1].empty())
        chosen = 1;
    else if (value.digits.empty() && sectionCount >= 3 && !sections[2].empty())
        chosen = 2;

    NumberBuffer n;
    CustomLayout layout;
    for (;;) {
        n = value;
        layout = ScanLayout(sections[chosen]);
        if (!n.digits.empty())
            n.scale += 2 * layout.percent - 3 * layout.scaling;
        RoundTo(n, n.scale + layout.decimalSlots);
        // A value that rounds to zero takes the zero section when there is one.
        if (n.digits.empty() && chosen != 2 && sectionCount >= 3 && !sections[2].empty()) {
            chosen = 2;
            continue;
        }
        break;
    }
    std::u16string_view section = sections[chosen];

    std::string integerDigits;
    for (int i = 0; i < n.scale; ++i)
        integerDigits += DigitAt(n, i);
    int minimumInteger = layout.firstZeroSlot >= 0 ? layout.integerSlots - layout.firstZeroSlot : 0;
    while (static_cast<int>(integerDigits.size()) < minimumInteger)
        integerDigits.insert(integerDigits.begin(), '0');
    int totalInteger = static_cast<int>(integerDigits.size());
    int significantDecimals = static_cast<int>(n.digits.size()) - n.scale;
    if (significantDecimals > layout.decimalSlots)
        significantDecimals = layout.decimalSlots;
    int shownDecimals = significantDecimals > layout.lastZeroDecimal ? significantDecimals : layout.lastZeroDecimal;

    std::u16string out;
    if (chosen == 0 && n.negative)
        out += u'-';
    auto emitDigit = [&](int index) {
        out += static_cast<char16_t>(integerDigits[index]);
        int fromRight = totalInteger - 1 - index;
        if (layout.grouping && fromRight > 0 && fromRight % 3 == 0)
            out += u',';
    };
    auto emitAllInteger = [&]() {
        for (int i = 0; i < totalInteger; ++i)
            emitDigit(i);
    };
    bool decimal = false;
    bool integerDone = false;
    int slot = 0;
    int decimalSlot = 0;
    char16_t quote = 0;
    for (size_t i = 0; i < section.size(); ++i) {
        char16_t c = section[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
            else
                out += c;
            continue;
        }
        if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '\\') {
            if (i + 1 < section.size())
                out += section[++i];
        } else if ((c == '0' || c == '#') && !decimal) {
            // Slot k shows the digit k places from the right; the first slot also shows
            // every digit beyond the slots.
            int fromRight = layout.integerSlots - 1 - slot;
            if (slot == 0)
                for (int d = 0; d < totalInteger - layout.integerSlots; ++d)
                    emitDigit(d);
            if (fromRight < totalInteger)
                emitDigit(totalInteger - 1 - fromRight);
            if (++slot == layout.integerSlots)
                integerDone = true;
        } else if ((c == '0' || c == '#') && decimal) {
            if (decimalSlot < shownDecimals)
                out += static_cast<char16_t>(DigitAt(n, n.scale + decimalSlot));
            ++decimalSlot;
        } else if (c == '.') {
            if (!decimal) {
                if (!integerDone && layout.integerSlots == 0) {
                    emitAllInteger();
                    integerDone = true;
                }
                decimal = true;
                if (shownDecimals > 0)
                    out += u'.';
            }
        } else if (c == ',') {
            // grouping or scaling, both handled above
        } else {
            out += c; // '%' and other literals
        }
    }
    return out;
}

std::u16string Widen(const std::string& text)
{
    std::u16string out;
    AppendAscii(out, text);
    return out;
}

std::u16string FormatNumber(const NumberBuffer& n, std::u16string_view format)
{
    char letter;
    int precision;
    if (ParseStandard(format, &letter, &precision))
        return Widen(StandardText(n, letter, precision));
    return CustomText(n, format);
}

} // namespace

std::u16string tarnic_format_int64(int64_t value, std::u16string_view format)
{
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return FormatNumber(FromInteger(magnitude, value < 0, static_cast<uint64_t>(value), 64), format);
}

std::u16string tarnic_format_uint64(uint64_t value, std::u16string_view format, int bits)
{
    return FormatNumber(FromInteger(value, false, value, bits), format);
}

namespace {
std::u16string FormatSigned(int64_t value, std::u16string_view format, int bits)
{
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return FormatNumber(FromInteger(magnitude, value < 0, static_cast<uint64_t>(value), bits), format);
}
} // namespace

std::u16string tarnic_format_double(double value, std::u16string_view format, bool single)
{
    if (std::isnan(value))
        return u"NaN";
    if (std::isinf(value))
        return value < 0 ? u"-Infinity" : u"Infinity";
    int precision = single ? 7 : 15;
    char letter;
    int requested;
    if (ParseStandard(format, &letter, &requested) && (letter == 'R' || letter == 'r')) {
        // Round-trip: the short form when it reads back exactly, else the full precision.
        NumberBuffer shortForm = FromDouble(value, precision);
        std::string text = GeneralText(shortForm, precision, 'E');
        bool exact = single ? std::strtof(text.c_str(), nullptr) == static_cast<float>(value)
                            : std::strtod(text.c_str(), nullptr) == value;
        if (!exact) {
            int full = single ? 9 : 17;
            text = GeneralText(FromDouble(value, full), full, 'E');
        }
        return Widen(text);
    }
    return FormatNumber(FromDouble(value, precision), format);
}

// ---- objects ------------------------------------------------------------------------------

namespace {

bool FormatBoxed(TarnicObject* object, std::u16string_view format, std::u16string& out)
{
    TarnicClass* klass = object->m_Class;
    void* value = tarnic_object_unbox(object);
    uint8_t kind = klass->m_ByvalType.m_Kind;
    if ((klass->m_RuntimeFlags & kTarnicClassEnum) != 0) {
        // Enums show the name of their value for the general format, else the number.
        int64_t number = tarnic_enum_value_of(klass, value);
        const char* name =
            format.empty() || format == u"G" || format == u"g" ? tarnic_enum_name_of(klass, number) : nullptr;
        if (name != nullptr) {
            out += Widen(name);
            return true;
        }
        kind = klass->m_ElementClass != nullptr ? klass->m_ElementClass->m_ByvalType.m_Kind
                                                : static_cast<uint8_t>(kTarnicTypeI4);
        if (format == u"G" || format == u"g")
            format = std::u16string_view();
    }
    switch (kind) {
    case kTarnicTypeBoolean:
        out += *static_cast<bool*>(value) ? u"True" : u"False";
        return true;
    case kTarnicTypeChar:
        out += *static_cast<char16_t*>(value);
        return true;
    case kTarnicTypeI1:
        out += FormatSigned(*static_cast<int8_t*>(value), format, 8);
        return true;
    case kTarnicTypeU1:
        out += tarnic_format_uint64(*static_cast<uint8_t*>(value), format, 8);
        return true;
    case kTarnicTypeI2:
        out += FormatSigned(*static_cast<int16_t*>(value), format, 16);
        return true;
    case kTarnicTypeU2:
        out += tarnic_format_uint64(*static_cast<uint16_t*>(value), format, 16);
        return true;
    case kTarnicTypeI4:
        out += FormatSigned(*static_cast<int32_t*>(value), format, 32);
        return true;
    case kTarnicTypeU4:
        out += tarnic_format_uint64(*static_cast<uint32_t*>(value), format, 32);
        return true;
    case kTarnicTypeI8:
        out += FormatSigned(*static_cast<int64_t*>(value), format, 64);
        return true;
    case kTarnicTypeU8:
        out += tarnic_format_uint64(*static_cast<uint64_t*>(value), format, 64);
        return true;
    case kTarnicTypeI:
        out += FormatSigned(reinterpret_cast<intptr_t>(*static_cast<void**>(value)), format, 64);
        return true;
    case kTarnicTypeR4:
        out += tarnic_format_double(*static_cast<float*>(value), format, true);
        return true;
    case kTarnicTypeR8:
        out += tarnic_format_double(*static_cast<double*>(value), format, false);
        return true;
    default:
        return false;
    }
}

void AppendString(std::u16string& out, const TarnicString* string)
{
    if (string != nullptr)
        out.append(string->GetChars(), static_cast<size_t>(string->GetLength()));
}

} // namespace

void tarnic_append_object_text(std::u16string& out, TarnicObject* object, std::u16string_view format)
{
    if (object == nullptr)
        return;
    TarnicClass* klass = TarnicClassReady(object->m_Class);
    if (klass == TarnicString::StaticClass()) {
        AppendString(out, static_cast<TarnicString*>(object));
        return;
    }
    if ((klass->m_FlagsA & kTarnicClassValueType) != 0 && FormatBoxed(object, format, out))
        return;
    // Boxes: the value type's own ToString (through the box's virtual).
    if ((klass->m_FlagsA & kTarnicClassValueType) != 0) {
        AppendString(out, object->ToString().Get());
        return;
    }
    // ToString(format) when a format is given and the class registers one, else the
    // registered ToString() (the virtual when none is).
    const TarnicMethodInfo* method = nullptr;
    TarnicString* formatString = nullptr;
    if (!format.empty()) {
        method = tarnic_class_get_method_from_name(klass, "ToString", 1);
        if (method != nullptr && (method->m_ParameterTypes[0] == nullptr ||
                                  method->m_ParameterTypes[0]->m_Class != TarnicString::StaticClass()))
            method = nullptr;
        if (method != nullptr)
            formatString = tarnic_string_new_utf16(format.data(), static_cast<int32_t>(format.size()));
    }
    if (method == nullptr)
        method = tarnic_class_get_method_from_name(klass, "ToString", 0);
    Ref<TarnicString> text;
    if (method != nullptr && method->m_Invoker != nullptr && (method->m_Flags & kTarnicMethodStatic) == 0) {
        void* args[1] = {formatString};
        text = static_cast<TarnicString*>(
            tarnic_codegen_is_inst(method->m_Invoker(method, object, args), TarnicString::StaticClass()));
    } else {
        text = object->ToString();
    }
    AppendString(out, text.Get());
}

Ref<TarnicString> tarnic_boxed_default_text(TarnicObject* boxed)
{
    std::u16string out;
    if (!FormatBoxed(boxed, std::u16string_view(), out))
        out = Widen(tarnic_class_get_full_name(boxed->GetClass()));
    return tarnic_string_new_utf16(out.data(), static_cast<int32_t>(out.size()));
}

TarnicString* tarnic_object_to_string_format(TarnicObject* object, std::u16string_view format)
{
    if (object != nullptr && object->m_Class == TarnicString::StaticClass())
        return static_cast<TarnicString*>(object);
    std::u16string text;
    tarnic_append_object_text(text, object, format);
    return tarnic_string_new_utf16(text.data(), static_cast<int32_t>(text.size()));
}

TarnicString* tarnic_object_to_string(TarnicObject* object)
{
    return tarnic_object_to_string_format(object, std::u16string_view());
}

// ---- composite formatting -----------------------------------------------------------------

void tarnic_append_format(std::u16string& out, TarnicString* format, Array<Ref<TarnicObject>>* args)
{
    if (format == nullptr)
        tarnic_raise_argument_null("format");
    if (args == nullptr)
        tarnic_raise_argument_null("args");
    const char16_t* text = format->GetChars();
    size_t length = static_cast<size_t>(format->GetLength());
    const char* kBad = "Input string was not in a correct format.";
    size_t i = 0;
    while (i < length) {
        char16_t c = text[i++];
        if (c == '}') {
            if (i < length && text[i] == '}') {
                out += '}';
                ++i;
                continue;
            }
            tarnic_raise_format_exception(kBad);
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i < length && text[i] == '{') {
            out += '{';
            ++i;
            continue;
        }
        // {index[,alignment][:format]}
        if (i >= length || text[i] < '0' || text[i] > '9')
            tarnic_raise_format_exception(kBad);
        int64_t index = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            index = index * 10 + (text[i++] - '0');
            if (index >= 1000000)
                tarnic_raise_format_exception(kBad);
        }
        while (i < length && text[i] == ' ')
            ++i;
        int64_t alignment = 0;
        if (i < length && text[i] == ',') {
            ++i;
            while (i < length && text[i] == ' ')
                ++i;
            bool leftAlign = i < length && text[i] == '-';
            if (leftAlign)
                ++i;
            if (i >= length || text[i] < '0' || text[i] > '9')
                tarnic_raise_format_exception(kBad);
            while (i < length && text[i] >= '0' && text[i] <= '9') {
                alignment = alignment * 10 + (text[i++] - '0');
                if (alignment >= 1000000)
                    tarnic_raise_format_exception(kBad);
            }
            if (leftAlign)
                alignment = -alignment;
        }
        while (i < length && text[i] == ' ')
            ++i;
        size_t formatStart = i, formatEnd = i;
        if (i < length && text[i] == ':') {
            formatStart = ++i;
            while (i < length && text[i] != '}' && text[i] != '{')
                ++i;
            formatEnd = i;
        }
        if (i >= length || text[i] != '}')
            tarnic_raise_format_exception(kBad);
        ++i;
        if (index >= args->GetLength())
            tarnic_raise_format_exception("Index (zero based) must be greater than or equal to zero and less than the "
                                          "size of the argument list.");
        std::u16string item;
        tarnic_append_object_text(item, args->Data()[index].Get(),
                                  std::u16string_view(text + formatStart, formatEnd - formatStart));
        size_t width = static_cast<size_t>(alignment < 0 ? -alignment : alignment);
        if (alignment > 0 && item.size() < width)
            out.append(width - item.size(), u' ');
        out += item;
        if (alignment < 0 && item.size() < width)
            out.append(width - item.size(), u' ');
    }
}

TarnicString* tarnic_string_format(TarnicString* format, Array<Ref<TarnicObject>>* args)
{
    std::u16string out;
    tarnic_append_format(out, format, args);
    return tarnic_string_new_utf16(out.data(), static_cast<int32_t>(out.size()));
}

// ---- System.String entry points -------------------------------------------------------------

TarnicString::StringRef TarnicString::Format(StringRef format, Ref<Array<ObjectRef>> args)
{
    return tarnic_string_format(format.Get(), args.Get());
}

TarnicString::StringRef TarnicString::Format(StringRef format, ObjectRef arg0)
{
    Array<ObjectRef>* args = Array<ObjectRef>::New(1);
    args->Data()[0] = arg0;
    return tarnic_string_format(format.Get(), args);
}

TarnicString::StringRef TarnicString::Format(StringRef format, ObjectRef arg0, ObjectRef arg1)
{
    Array<ObjectRef>* args = Array<ObjectRef>::New(2);
    args->Data()[0] = arg0;
    args->Data()[1] = arg1;
    return tarnic_string_format(format.Get(), args);
}

TarnicString::StringRef TarnicString::Format(StringRef format, ObjectRef arg0, ObjectRef arg1, ObjectRef arg2)
{
    Array<ObjectRef>* args = Array<ObjectRef>::New(3);
    args->Data()[0] = arg0;
    args->Data()[1] = arg1;
    args->Data()[2] = arg2;
    return tarnic_string_format(format.Get(), args);
}
