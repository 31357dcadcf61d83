// A child for the process tests: `platform_child OUT CODE` copies its standard
// input to the file OUT and exits with CODE; `platform_child - CODE` exits at
// once without reading; `platform_child env NAME` exits with 1 when the
// variable NAME is set, 0 when not; `platform_child wait PIDFILE` writes its
// process id to PIDFILE and waits 30 seconds.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
    if (argc != 3) {
        return 100;
    }
    if (std::strcmp(argv[1], "env") == 0) {
        return std::getenv(argv[2]) != nullptr ? 1 : 0;
    }
    if (std::strcmp(argv[1], "wait") == 0) {
        std::FILE* pid = std::fopen(argv[2], "w");
        if (pid == nullptr) {
            return 101;
        }
        std::fprintf(pid, "%d\n", static_cast<int>(::getpid()));
        std::fclose(pid);
        ::sleep(30);
        return 0;
    }
    const int code = std::atoi(argv[2]);
    if (std::strcmp(argv[1], "-") == 0) {
        return code;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        return 101;
    }
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) {
        if (std::fwrite(buffer, 1, got, out) != got) {
            return 102;
        }
    }
    return std::fclose(out) == 0 ? code : 103;
}
