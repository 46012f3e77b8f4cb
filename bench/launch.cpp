// Starts a program with the time of its start in QX40_BENCH_T0_NS, read just before the exec,
// so the program can tell how long after its start it painted its window.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", argv[0]);
        return 2;
    }
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    const long long ns = (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
    setenv("QX40_BENCH_T0_NS", std::to_string(ns).c_str(), 1);
    execv(argv[1], argv + 1);
    std::perror(argv[1]);
    return 127;
}
