#pragma once
// What the mount holding an entry lets a copy of it keep, read from the kernel's mount table by
// the mount's id, so that nothing is asked of the mounted disk's driver (a FUSE one may never
// answer).

// The mount is nosuid: its setuid and setgid bits grant nothing, and a copy gets none.
const int kMountNoSuid = 1;
// A FUSE mount made by another user than root: its owners and bits are whatever that user's
// program says, so a job run by root neither takes them nor enters it.
const int kMountForeignFuse = 2;

// The facts of the mount that the open descriptor's entry is on (any kind of descriptor, O_PATH
// too); when they can't be read, both facts, so nothing is granted on a guess. Cached per mount,
// safe on any thread.
int MountFactsOf(int fd);

// 1 when the entry open as `fd` is the root of a FUSE mount another user made (see
// kMountForeignFuse); never asks that mount's driver.
int IsForeignFuseRoot(int fd);

// 1 when the machine has any FUSE mount another user made, as of the first time it is asked in
// this process or since ForgetMountFacts.
int AnyForeignFuse();

// Reads the mount table afresh on the next question (a new job).
void ForgetMountFacts();
