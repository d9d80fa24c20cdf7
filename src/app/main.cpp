#include "app/Startup.h"

int main(int argc, char** argv) { return veldrin::RunApplication(argc, argv); }
