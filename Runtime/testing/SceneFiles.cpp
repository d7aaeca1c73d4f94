#include "Runtime/testing/SceneFiles.h"

#include "Runtime/objects/BaseObject.h"
#include "Runtime/objects/references/PPtrToObject.h"
#include "Runtime/serialization/PersistentManager.h"
#include "Runtime/serialization/files/SerializedFileWriter.h"

bool WriteObjectsToFile(const std::string& path, const std::vector<Object*>& objects, bool typeTrees,
                        bool otherByteOrder)
{
    SerializedFileWriter writer(typeTrees, otherByteOrder);
    for (size_t i = 0; i < objects.size(); ++i)
        writer.MapInstanceID(objects[i]->GetInstanceID(), 0, static_cast<int64_t>(i + 1));
    bool written = true;
    for (size_t i = 0; i < objects.size(); ++i)
        written = writer.AddObject(static_cast<int64_t>(i + 1), *objects[i]) && written;
    return writer.WriteToFile(path.c_str()) && written;
}

Object* LoadObjectFromFile(const std::string& path, int64_t localID)
{
    return PPtrToObject(GetPersistentManager().PathAndLocalIDToInstanceID(path.c_str(), localID));
}
