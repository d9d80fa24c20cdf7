#include "cli/CliApp.h"

int main(int argc, char** argv) { return veldrin::RunCli(argc, argv); }
