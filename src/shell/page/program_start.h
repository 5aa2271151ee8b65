#pragma once
// The process's start routine: returns 0 when the message loop has ended.
int program_start(int argc, char** argv);
// The platform's end-program operation (after the elevated restart and after the downloaded
// update has been started): runs the exit routine (on the UI thread only) and ends the process
// with code 0.
[[noreturn]] void shell_end_program();
