#pragma once

class QMainWindow;

// The program's main window, which the desktop fills and which owns every module window. The start-up
// sets it; until then (and in tests that set none) it is the first top-level QMainWindow, or none.
QMainWindow* mainWindow();
void setMainWindow(QMainWindow* window);
