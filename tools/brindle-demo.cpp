// The framework's demonstration program: shows what of the framework is built so far.
#include <cstdio>

int main() {
    std::puts("Brindle audio framework");
    std::puts("Built: the platform foundation (errors, notifications, unified log).");
    return 0;
}
