// Placeholder: the enemy, enemy missile and boss sections of the world's step.
#include "classes.h"

void Space::updateenemies(Master*) {}
void Space::updateemissiles(Master*) {}
void Space::updateboss(Master*) {}
void Space::killenemy(Master*, int) {}
