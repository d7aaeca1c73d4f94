#include "Runtime/objects/references/PPtr.h"

const char* PPtrTypeStringForClass(int32_t classID, char* buffer, size_t size)
{
    const char* className = ClassIDToString(classID);
    std::snprintf(buffer, size, "PPtr<%s>", className[0] != '\0' ? className : "Object");
    return buffer;
}
