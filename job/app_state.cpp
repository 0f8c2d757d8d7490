#include "job/app_state.h"

AppState appState;
