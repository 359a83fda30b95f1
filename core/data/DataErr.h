#pragma once

// Tells the operator that a data access failed, with the driver's message of the last error, and returns
// when the box is closed; the screen carries on.
void DataErr();
