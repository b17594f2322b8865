#include "windows/frmmain.h"
#include "../windows/frmmain.h"
