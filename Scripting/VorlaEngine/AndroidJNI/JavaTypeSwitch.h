// What the Java interop's type switches share: the primitive types in the order they are
// tested, managed texts as UTF-8, and the base-class exception with a message.
#pragma once

#include <string>

#include "Platform/tarnic/TarnicRef.h"
#include "Platform/tarnic/TarnicString.h"

struct TarnicClass;

namespace VorlaEngine {

enum class JavaPrimitive
{
    Int,
    Boolean,
    Byte,
    Short,
    Long,
    Float,
    Double,
    Char,
    Other, // signed bytes, unsigned and native integers: no Java counterpart
};

JavaPrimitive JavaPrimitiveOf(TarnicClass* klass);
// UTF-8 of a managed string ("" for null).
std::string JavaText(Ref<System::String> text);
// "Namespace.Name" of a class.
std::string JavaTypeName(TarnicClass* klass);
// Raises a new System.Exception with the message.
[[noreturn]] void RaiseJavaError(const std::string& message);

} // namespace VorlaEngine
