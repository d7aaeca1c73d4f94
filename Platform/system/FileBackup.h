// Excluding files from device backup. Linux has no device backup: the call succeeds and
// changes nothing.
#pragma once

// exclude true marks the file as not to be backed up, false clears the mark.
bool SetFileNoBackup(const char* path, bool exclude);
