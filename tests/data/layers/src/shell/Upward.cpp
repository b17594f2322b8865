#include "windows/frmmain.h"
