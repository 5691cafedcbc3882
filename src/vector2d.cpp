// Program entry: the top level that reports every failure as "Error: " + message.
#include <cstdio>
#include <exception>

int main(int, char**) {
    try {
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error: %s\n", e.what());
        return 1;
    }
}
