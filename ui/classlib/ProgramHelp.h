#pragma once

class QWidget;

// The program's help: Help.html in the program folder, shown in the program's own help window.
namespace ProgramHelp {

bool available();
// Shows the help window, or brings the open one to the front, at the section of the window that is active;
// nullptr when there is no help.
QWidget* open();
// Makes F1 open the help in every window of the program.
void install(QWidget* mainWindow);

} // namespace ProgramHelp
