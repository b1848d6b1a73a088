/*
 * Defines the engine tick rate as one million ticks per second.
 */
#include "ASTimebase.h"

const int64_t ASTimebase = 1000000;
