// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a run over pages that must be read whole: open every file of a list, read it into a 64 KiB
// buffer and look at every byte once (memchr for a byte that does not occur), on two threads, as the run
// reads its pages. Prints the number of files that held the byte (0 for HTML).
//
//   read_floor LIST     LIST: one path per line
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "Aufruf: read_floor LISTE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    std::vector<std::string> files;
    for (std::string line; std::getline(in, line);) files.push_back(line);
    std::atomic<size_t> next{0}, hits{0};
    auto work = [&] {
        std::vector<char> buffer(64 * 1024);
        for (size_t i; (i = next++) < files.size();) {
            const int fd = ::open(files[i].c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;)
                if (std::memchr(buffer.data(), '\x01', static_cast<size_t>(n))) ++hits;
            ::close(fd);
        }
    };
    std::thread second(work);
    work();
    second.join();
    std::printf("%zu\n", hits.load());
    return 0;
}
