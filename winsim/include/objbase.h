// The COM base functions the product uses: GUIDs and their registry text form.
#pragma once

#include <windows.h>

typedef const GUID& REFGUID;
typedef WCHAR* LPOLESTR;

WINSIM_API HRESULT WINAPI CoCreateGuid(GUID* guid);
WINSIM_API int WINAPI StringFromGUID2(REFGUID guid, LPOLESTR text, int size);
