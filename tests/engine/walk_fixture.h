#pragma once
// A source and a target folder in a fresh sandbox, and a job run over them as the job runner
// runs it: files of the top folder, the tree, then the prune when synchronizing.
#include <string>
#include <vector>

#include "engine/failures.h"
#include "engine/paths.h"
#include "engine/prune.h"
#include "engine/sandbox.h"
#include "engine/stop.h"
#include "engine/tree_copy.h"

struct WalkFixture {
  Sandbox box;
  std::string source = box.Path("source");
  std::string target = box.Path("target");

  WalkFixture() {
    MakeFolder(source);
    MakeFolder(target);
  }
  std::string S(const std::string& relative) const { return box.Path("source/" + relative); }
  std::string T(const std::string& relative) const { return box.Path("target/" + relative); }

  void Run(int synchronize) {
    std::string sourceText = source;
    std::string targetText = target;
    ClearStop();
    CopyChangedFiles(sourceText, targetText);
    CopyTree(sourceText, targetText);
    if (synchronize) PruneTarget(targetText, sourceText);
  }
};

// Every failure noted, with its reason, for the message of a check that expects none.
inline std::string FailureList() {
  std::string text;
  for (const Failure& item : Failures().items) text += item.path + ": " + item.reason + "\n";
  return text;
}
