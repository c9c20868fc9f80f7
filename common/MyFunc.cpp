#include "common/MyFunc.h"
