/*
 * Prints one greeting line to standard output and exits with status zero.
 */
#include <iostream>

int main() {
    std::cout << "Add shape Application" << std::endl;
    return 0;
}
