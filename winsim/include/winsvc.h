// Service control manager functions of the Linux build (the real winsvc.h is not part of a
// lean windows.h, so product code includes it by name).
#pragma once

#include <windows.h>
