/*
 * Entry point: hands its arguments to depot::run and returns its exit code.
 */
#include "lib/run.hpp"

int main(int argc, char** argv) { return depot::run(argc, argv); }
