#pragma once

// The program's start-up routine: brings the system up in its fixed order and runs the event loop.
int qvmain(int argc, char** argv);
