// The version export of the Linux module files.
#include "gateway.h"

NANOMEX_ENTRY const char* mexVersion(void)
{
    return "MATLAB R14 native";
}
