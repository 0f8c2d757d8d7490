#pragma once
// Holds a job in the middle of a file copy at a known point: while the gate is closed, every
// copy of a file's data in this process waits at its start (Linux: each kernel copy; Windows: each
// read of the copy's loop), so a test can act (request a stop, say) while a copy is surely under
// way, without racing it.

// Copies started from now on, on threads other than the caller's, wait until OpenCopyGate.
void CloseCopyGate();
// 1 once a copy waits at the closed gate; 0 after a deadline that only bounds a broken run.
int WaitForCopyAtGate();
// 1 while a copy waits at the closed gate, without waiting: for a thread that must keep handling
// the job's requests meanwhile.
int CopyWaitsAtGate();
// Lets every waiting and later copy through.
void OpenCopyGate();

// For the platform's file: puts the gate in the way of the copies (once), and the wait it does
// there before letting a copy through.
void HookCopies();
void PassCopyGate();
