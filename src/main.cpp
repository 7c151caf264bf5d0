/*
 * Ignores the command line and returns runGame's result as the exit status.
 */
#include "classes.h"

int main(int, char**) { return runGame(); }
