/*
 * Reports the folders locked while either the busy or the job-active flag is set.
 */
#include "job/app_state.h"

int FoldersLocked(const AppState& state) {
  return state.busy.load() != 0 || state.jobActive.load() != 0 ? 1 : 0;
}
