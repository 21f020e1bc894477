// What the plug-in does when it is loaded into and unloaded from a process. The DLL runs these
// itself; a host that links the plug-in statically calls them.
#pragma once

// Opens the process's trace settings.
void OnPluginLoad();
// Releases the trace settings and frees the engine.
void OnPluginUnload();
