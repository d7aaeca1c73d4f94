#include "Platform/uikit/Bundle.h"

#include <sys/stat.h>

#include "Runtime/foundation/log/LogAssert.h"

NSBundle& NSBundle::Main()
{
    static NSBundle* bundle = new NSBundle();
    return *bundle;
}

void NSBundle::SetMainBundlePath(const std::string& folder)
{
    NSBundle& bundle = Main();
    bundle.m_Path = folder.empty() ? std::string(".") : folder;
    bundle.m_Info.reset();
    bundle.m_InfoRead = false;
}

const NSDictionary& NSBundle::infoDictionary()
{
    if (!m_InfoRead) {
        m_InfoRead = true;
        const std::string path = m_Path + "/Info.plist";
        struct stat info;
        // A bundle without the file simply has no settings; one that is there but unreadable
        // is reported by the reader.
        if (stat(path.c_str(), &info) == 0) {
            m_Info = PropertyListReadFile(path);
            if (m_Info != nullptr && PropertyListCast<NSDictionary>(m_Info.get()) == nullptr) {
                ErrorString((path + " does not hold a dictionary").c_str());
                m_Info.reset();
            }
        }
    }
    if (const NSDictionary* dictionary = PropertyListCast<NSDictionary>(m_Info.get()))
        return *dictionary;
    if (m_Empty == nullptr)
        m_Empty = std::make_unique<NSDictionary>();
    return *m_Empty;
}

std::string NSBundle::pathForResource(const std::string& name, const std::string& type) const
{
    if (name.empty() || name[0] == '/' || name.find("..") != std::string::npos || type.find('/') != std::string::npos)
        return std::string();
    const std::string path = m_Path + "/" + name + (type.empty() ? "" : "." + type);
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) ? path : std::string();
}
