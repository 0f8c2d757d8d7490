#pragma once
// Deletes the entry `name` of the folder `folderFd`: a file or link by itself (a link is never
// followed), a folder with everything inside. Works below any depth with a few descriptors, never
// leaves the tree it started in and never crosses into another file system. Failures are passed
// over: what can't be deleted stays, and so do the folders holding it.
void DeleteTreeAt(int folderFd, const char* name);
