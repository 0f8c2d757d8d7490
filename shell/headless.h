#pragma once
// The Linux program without a display: "x" runs the configured job with messages on stderr.

// Returns the process exit code.
int RunHeadless(int argc, char** argv);
