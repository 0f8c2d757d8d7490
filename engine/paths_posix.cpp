#include "engine/paths.h"

const char kSeparator = '/';
