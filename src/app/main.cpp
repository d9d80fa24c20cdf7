#include "app/Startup.h"
#include "base/ErrorText.h"

#include <cstdio>
#include <exception>
#include <new>

// Errors inside the event loop are shown in the error box; what escapes before or after it ends here.
int main(int argc, char** argv) {
    try {
        return veldrin::RunApplication(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs(veldrin::kOutOfMemoryText, stderr);   // no allocation on this path
        std::fputs("\n", stderr);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", veldrin::UserErrorText(e).c_str());
    }
    return 1;
}
