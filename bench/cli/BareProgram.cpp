// The start-up floor: a C++ program that prints a usage text and ends.
#include <iostream>

int main() {
    std::cout << "usage: bare [--help]\n";
    return 0;
}
