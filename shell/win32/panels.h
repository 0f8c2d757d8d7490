#pragma once
// The two framed folder panels: painting, label colours, hand cursor, click to open the folder.
#include <windows.h>

#include <string>

void PaintFolderPanels();

// Outline of the rectangle in a one-pixel solid pen; the inside is left alone.
void DrawFrame(HDC dc, const RECT& rect, COLORREF color);

// Colours a label sends for with WM_CTLCOLORSTATIC; returns the background brush, which stays
// owned here and is replaced at the next request.
HBRUSH GetLabelColors(COLORREF textColor, HDC dc, HWND control);

// 1 when the cursor's screen position lies inside the window's screen rectangle.
int CursorInWindow(HWND window);

// x, y: mouse point in client pixels. Both only while no job runs.
void TrackPanelHover(int x, int y);
void ClickFolderPanel(int x, int y);

// Shows the panel's folder in the shell's file browser, or says that it does not exist.
void OpenFolderInExplorer(int panel);

// Starts a program from a command line without waiting for it to end.
void RunCommand(const std::string& commandLine, int showMode);
