#pragma once
// The two framed folder panels: painting, label colours, hand cursor, click to open the folder.
#include <windows.h>

#include <string>

void PaintFolderPanels();

// Outline of the rectangle in a one-pixel solid pen; the inside is left alone.
void DrawFrame(HDC dc, const RECT& rect, COLORREF color);

// The tooltip with one tool per panel, over its frame: the label clips a long folder, the tip
// shows it whole. Made once the panels' rectangles are set.
void CreatePanelTips();

// Gives the panel whose label this is the text as its tip; other controls have none.
void SetPanelTip(HWND label, const std::wstring& text);

// Colours a label sends for with WM_CTLCOLORSTATIC; returns the background brush, which stays
// owned here and is replaced at the next request.
HBRUSH GetLabelColors(COLORREF textColor, HDC dc, HWND control);

// A folder label takes no part in keyboard handling. SS_NOPREFIX draws an ampersand as it is,
// but some systems' dialog handling still looks for an access key in the text of every control
// that calls itself a static; the label answers that it is none.
void KeepLabelOutOfKeyboard(HWND label);

// 1 when the cursor's screen position lies inside the window's screen rectangle.
int CursorInWindow(HWND window);

// Both only while the folders are not locked (FoldersLocked).
// Shows the hand cursor while the mouse is over a panel; 1 when it did. For WM_SETCURSOR.
int TrackPanelHover();
// x, y: mouse point in client pixels.
void ClickFolderPanel(int x, int y);

// Shows the panel's folder in the shell's file browser, or says that it does not exist.
void OpenFolderInExplorer(int panel);

// The full path of a file in the Windows folder; empty when the folder cannot be had.
std::string WindowsFolderFile(const std::string& name);

// Starts the program at that full path with the command line (program name first) without
// waiting for it to end. Nothing is searched for, so no file beside this program or in the
// current folder can stand in for it.
void RunCommand(const std::string& program, const std::string& commandLine, int showMode);
