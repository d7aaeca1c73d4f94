// The game-state hashes of a replayed run: -state-hashes <file> writes, every 60 frames,
// "<frame> <hash in 16 hex digits> <summary>" from the game's state probe (the summary names
// the score and the actors by kind; "no play" with hash 0 outside play); -expect-hashes
// <file> compares each with a list in the same format and ends the run with status 1 at the
// first frame that differs, naming what differs. A run may stop before the list ends (a
// replay to a stage's middle checks the frames it reaches). Main thread.
#pragma once

#include <string>

constexpr long kStateHashInterval = 60;

// False with the reason when the file cannot be created.
bool ShellOpenStateHashes(const char* path, std::string* error);
// False with the reason (the line and what is wrong) when the list cannot be read or is
// not in the format: frames positive multiples of 60, ascending.
bool ShellLoadExpectedStateHashes(const char* path, std::string* error);
// Parses a text as the list's content (tests; the same checks).
bool ShellParseExpectedStateHashes(const std::string& text, std::string* error);
// After frame `frame` ran: writes and checks its hash when it is due. False when it differs
// from the expected list (the reason printed).
bool ShellStateHashesAfterFrame(long frame);
void ShellCloseStateHashes();
