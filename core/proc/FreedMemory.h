#pragma once

#include <QtGlobal>

// Gives the memory freed so far back to the system. The allocator keeps freed memory for the process
// otherwise, so a closed report of a million rows would leave the program as large as it was with it open.
// Worth its few milliseconds only after a large release.
void giveBackFreedMemory();
