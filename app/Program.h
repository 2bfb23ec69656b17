#pragma once

// The program block: splash and start checks, main frame, connection module,
// the other data modules and the settings window, then the message loop.
// Returns the process's exit code. With runLoop false it stops where the
// message loop would start and leaves the windows for the caller to inspect
// (tests); FreeProgram then releases them.
int RunProgram(bool runLoop = true);
void FreeProgram();
