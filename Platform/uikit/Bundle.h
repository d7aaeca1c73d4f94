// The application bundle of the phone's foundation kit: the bundle folder, its Info.plist
// (read once; an unreadable or corrupt file is logged and reads as empty) and the paths of
// its resources. Nibs do not exist here. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "Platform/uikit/PropertyList.h"

class NSBundle
{
public:
    // The bundle of the folder set with SetMainBundlePath (the working folder until then).
    static NSBundle& Main();
    // Changes the main bundle's folder and forgets its Info.plist (start-up, tests).
    static void SetMainBundlePath(const std::string& folder);

    const std::string& bundlePath() const { return m_Path; }
    // The Info.plist's top-level dictionary (empty when there is none).
    const NSDictionary& infoDictionary();
    NSObject* objectForInfoDictionaryKey(const std::string& key) { return infoDictionary().objectForKey(key); }
    // "<folder>/<name>.<type>" when that file exists, else empty. A name that climbs out of
    // the bundle ("..", an absolute path) finds nothing.
    std::string pathForResource(const std::string& name, const std::string& type) const;

private:
    std::string m_Path = ".";
    std::unique_ptr<NSObject> m_Info;
    std::unique_ptr<NSDictionary> m_Empty;
    bool m_InfoRead = false;
};
