#pragma once
// The View of job control and settings, carried out on the real controls of the main window.
#include <windows.h>

#include "job/view.h"

// The process's one instance; calls from the worker run on the main thread while it waits.
View& Win32View();

// Runs a request that WM_VIEW_REQUEST carried over; called by the window procedure.
LRESULT HandleViewRequest(LPARAM request);
