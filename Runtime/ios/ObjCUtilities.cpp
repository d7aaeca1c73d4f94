#include "Runtime/ios/ObjCUtilities.h"

#include <cstring>
#include <vector>

#include "Platform/tarnic/TarnicString.h"
#include "Platform/uikit/Foundation.h"

void ObjCSetKnownInstanceMethod(ObjCClass* cls, const char* selector, IMP implementation)
{
    if (!ObjCClassRespondsToSelector(cls, selector))
        NSAssertionFailure("m");
    const std::string types = ObjCClassGetMethodTypes(cls, selector);
    if (!ObjCClassAddMethod(cls, selector, implementation, types.c_str()))
        ObjCClassReplaceMethod(cls, selector, implementation, types.c_str());
}

std::string NSStringToStdString(const NSString* string)
{
    return string != nullptr ? string->value : std::string();
}

NSString CStringToNSString(const char* text)
{
    if (text == nullptr)
        return NSString();
    // The kit's strings hold text: the strict conversion decides what UTF-8 is.
    const size_t length = std::strlen(text);
    std::vector<char16_t> units(length + 1);
    size_t count = 0;
    if (!tarnic_utf8_to_utf16(text, length, units.data(), units.size(), &count))
        return NSString();
    return NSString(std::string(text, length));
}

NSString StdStringToNSString(const std::string& text)
{
    return CStringToNSString(text.c_str());
}
