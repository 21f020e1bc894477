// The Windows API of the Linux build: each area of the simulated machine declares its
// functions in its own header under winsim/win32.
#pragma once

#include <winsim/win32/types.h>
#include <winsim/win32/winerror.h>
#include <winsim/win32/base.h>
#include <winsim/win32/fileapi.h>
#include <winsim/win32/winsvc.h>
#include <winsim/win32/securitybaseapi.h>
#include <winsim/win32/synchapi.h>
#include <winsim/win32/sysinfoapi.h>
#include <winsim/win32/movefile.h>
#include <winsim/win32/findfile.h>
#include <winsim/win32/winreg.h>
#include <winsim/win32/memoryapi.h>
#include <winsim/win32/libloaderapi.h>
#include <winsim/win32/processenv.h>
#include <winsim/win32/winevt.h>
#include <winsim/win32/processthreadsapi.h>
#include <winsim/win32/helper_calls.h>
