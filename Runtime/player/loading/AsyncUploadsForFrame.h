// The per-frame slice of background texture uploads, sized by the current quality level.
#pragma once

// The current quality level's upload time slice (milliseconds) and staging buffer size
// (megabytes); the built-in levels' 2 ms and 4 MB while no quality manager is loaded.
int GetAsyncUploadTimeSliceMS();
int GetAsyncUploadBufferSizeMB();

// One slice of queued uploads on the graphics device (nothing without a device), waiting
// for no texture in particular. The player loop runs it once per frame; the preload
// manager's main-thread step runs it when called outside the player loop.
void ProcessAsyncUploadsForFrame();
