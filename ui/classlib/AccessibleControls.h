#pragma once

// The accessible interfaces of the program's own controls, which Qt's would describe wrongly: windows
// made from plain widgets as frames or modal dialogs, the desktop's pressable labels and pictures as buttons
// with a press action, and text boxes whose read-only state is not also editable and whose text set by an
// assistive tool counts as typed. Every control that needs them calls install() when it is made.
namespace AccessibleControls {

void install();

} // namespace AccessibleControls
