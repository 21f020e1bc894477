#include <winsim/process.h>

namespace winsim {

void Process::terminate(DWORD code, bool crash) {
  if (!alive) return;
  alive = false;
  crashed = crash;
  exit_code = code;
  handles.close_all();
}

}  // namespace winsim
