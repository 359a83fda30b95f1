#pragma once

#include <QString>

// The steps of backup, restore and data clearing that touch a file or the database pass through here first,
// so that tests can make the Nth of them fail as a full disk or a lost network share would. In the program
// every step passes.
namespace FileStep {

// False when this step is to fail; `what` names it for the message of the failure.
bool pass(const char* what);
// The message of a step that failed here.
QString failure(const char* what);

// From the Nth step on (1 is the first after the call) every step fails; 0 lets all pass again.
void failFrom(int n);

} // namespace FileStep
