// The engine's names for the managed runtime's records.
#pragma once

#include "Runtime/scripting/ScriptingTypes.h"

struct TarnicClass;
struct TarnicMethodInfo;
struct TarnicField;
struct TarnicType;
struct TarnicImage;
struct TarnicThread;
class TarnicArray;
class TarnicString;

typedef TarnicClass* ScriptingClassPtr;
typedef const TarnicMethodInfo* ScriptingMethodPtr;
typedef const TarnicField* ScriptingFieldPtr;
typedef const TarnicType* ScriptingTypePtr;
typedef const TarnicImage* ScriptingImagePtr;
typedef TarnicArray* ScriptingArrayPtr;
typedef TarnicString* ScriptingStringPtr;
typedef TarnicThread* ScriptingThreadAttachment;
