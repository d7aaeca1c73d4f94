// Excluding files from device backup: the mark is the extended attribute
// "user.com.apple.MobileBackup" holding the one byte 1.
#pragma once

// exclude true sets the mark, false removes it; true when that succeeded. Where the file
// system has no extended attributes there is no backup to exclude from: true.
bool SetFileNoBackup(const char* path, bool exclude);
