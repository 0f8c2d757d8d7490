#pragma once
// Opening a path one name at a time, so that every link on the way is judged by who owns it, and
// nothing can be swapped in between the judging and the opening: each step goes on from the
// descriptor of the step before.
#include <string>

// What the path may pass; any combination.
enum TrustRule {
  // Links that belong to neither root nor the running user are not followed, nor any link with a
  // second name, nor one in a folder that others write unless the link's owner owns that folder.
  kTrustOwnLinks = 1,
  // Every folder on the way and the last entry belong to root or the running user and nobody
  // else may write them (a sticky folder, such as /tmp, keeps others from what they don't own).
  kTrustOwnEntries = 2,
};

// The path passes something the rule does not trust.
const int kPathUntrusted = -2;

// Opens the entry the path leads to, following the links the rule trusts, as an O_PATH descriptor
// into *fd. 0; kPathUntrusted; or -1 with errno (ENOENT when part of the path is missing, every
// part before it having been judged).
int OpenTrustedPath(const std::string& path, int rule, int* fd);
