#pragma once
// plivex.exe x --dry-run: what the configured job would do, with no window and no change. A
// program of the window system has no console to print to, so the preview's lines go to the
// record of the run (Plivex.log), headed as a preview.

// Runs the preview and returns the process exit status: 0, 1 when it would keep something or
// could not read something, 3 when it could not run (the reason is in the record then).
int RunPreview();
