#include "Runtime/ios/ObjCUtilities.h"

#include "Platform/uikit/Foundation.h"

void ObjCSetKnownInstanceMethod(ObjCClass* cls, const char* selector, IMP implementation)
{
    if (!ObjCClassRespondsToSelector(cls, selector))
        NSAssertionFailure("m");
    const std::string types = ObjCClassGetMethodTypes(cls, selector);
    if (!ObjCClassAddMethod(cls, selector, implementation, types.c_str()))
        ObjCClassReplaceMethod(cls, selector, implementation, types.c_str());
}
