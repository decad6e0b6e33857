#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], "--help") == 0) {
        std::puts("usage: tarnctl COMMAND [ARGS]");
        return argc < 2 ? 2 : 0;
    }
    std::fprintf(stderr, "tarnctl: unknown command '%s'\n", argv[1]);
    return 2;
}
