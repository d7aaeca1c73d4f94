// What the boot tests share: the program's persistent data folder.
#pragma once

#include <string>

const std::string& BootTestPersistentFolder();
