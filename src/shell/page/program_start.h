#pragma once
// The process's start routine: returns 0 when the message loop has ended.
int program_start(int argc, char** argv);
