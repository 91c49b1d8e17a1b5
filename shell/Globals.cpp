#include "shell/Globals.h"
