// Scratch arrays that spill from the stack into a temporary block (label 1) hold it in a
// pointer that stays null while the stack suffices.
#pragma once

// Frees the held temporary block when one is held and clears the pointer.
void FreeHeldBlock(void*& block);
