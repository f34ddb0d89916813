#include "support/engine_test.h"
