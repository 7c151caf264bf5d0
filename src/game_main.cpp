// Placeholder: the main program's body.
#include "classes.h"

int runGame() { return 0; }
