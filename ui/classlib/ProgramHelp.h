#pragma once

class QWidget;

// The program's help: Help.html in the program folder, opened in the desktop's browser.
namespace ProgramHelp {

bool available();
// Opens the help; false when there is none or the browser could not be started.
bool open();
// Makes F1 open the help in every window of the program.
void install(QWidget* mainWindow);

} // namespace ProgramHelp
