/*
 * Gives the abstract storage channel its out-of-line virtual destructor definition.
 */
#include "ASStorageIO.h"

ASStorageIO::~ASStorageIO() = default;
