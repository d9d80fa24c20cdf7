#include "base/ErrorText.h"
#include "cli/CliApp.h"

#include <cstdio>
#include <exception>
#include <new>

int main(int argc, char** argv) {
    try {
        return veldrin::RunCli(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs(veldrin::kOutOfMemoryText, stderr);   // no allocation on this path
        std::fputs("\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", veldrin::UserErrorText(e).c_str());
    }
    return 1;
}
