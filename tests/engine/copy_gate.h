#pragma once
// Holds a job in the middle of a file copy at a known point: while the gate is closed, every
// kernel copy of this process waits at its start, so a test can act (request a stop, say) while
// a copy is surely under way, without racing it.

// Copies started from now on wait at their start until OpenCopyGate.
void CloseCopyGate();
// 1 once a copy waits at the closed gate; 0 after a deadline that only bounds a broken run.
int WaitForCopyAtGate();
// Lets every waiting and later copy through.
void OpenCopyGate();
