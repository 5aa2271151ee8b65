// The process entry; the shell's start routine does the rest.
#include "shell/page/program_start.h"

int main(int argc, char** argv) {
    return program_start(argc, argv);
}
