// The few local file-system queries the foundation needs before the engine's file
// systems exist: existence and directory creation on the local disk.
#pragma once

bool PlatformPathExists(const char* path);
bool PlatformDirectoryExists(const char* path);
// Creates one directory (parents must exist); true when it is a directory afterwards.
bool PlatformCreateDirectory(const char* path);
