// Placeholder: the asteroid and bonus sections of the world's step.
#include "classes.h"

void Space::updateasteroids(Master*) {}
void Space::updatebonuses(Master*) {}
AsteroidMover::~AsteroidMover() {}
Bonus::~Bonus() {}
