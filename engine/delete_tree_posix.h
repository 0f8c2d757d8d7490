#pragma once
// Deletes the entry `name` of the folder `folderFd`: a file or link by itself (a link is never
// followed), a folder with everything inside. Works below any depth with a few descriptors, never
// leaves the tree it started in and never crosses into another file system. A failure does not
// stop the rest: what can't be deleted stays, and so do the folders holding it. 0 when all of it
// went (or nothing was there), else the errno of the first failure.
int DeleteTreeAt(int folderFd, const char* name);
