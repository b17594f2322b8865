#include <printing/ModPrinted.h>
#include "shell/ModMain.h"
#include "Own.h"
