#include "job/app_state.h"

AppState appState;

int FoldersLocked() {
  return appState.busy.load() != 0 || appState.jobActive.load() != 0 ? 1 : 0;
}
