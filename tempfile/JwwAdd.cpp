#include "tempfile/JwwGaibu.h"
