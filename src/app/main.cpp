// The process entry; the shell's start routine does the rest.
int program_start(int argc, char** argv);

int main(int argc, char** argv) { return program_start(argc, argv); }
