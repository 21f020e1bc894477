// Waitable kernel objects and named mutexes.
//
// A mutex belongs to a process (one thread each in the simulation) with a recursion count.
// Closing handles does not release it; when the owning process has ended (exit or crash),
// the next waiter takes it over and is told WAIT_ABANDONED. A named mutex lives while a
// handle refers to it; its name is then free again.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <winsim/handles.h>

namespace winsim {

class Machine;
class Process;

// What WaitForSingleObject can wait on; other kinds of objects derive from it to be waitable.
class Waitable : public KernelObject {
 public:
  enum class Grab { acquired, abandoned, busy };
  // Takes the object for `waiter` if it is signalled now.
  virtual Grab try_acquire(Process& waiter) = 0;
};

// A mutex; every handle to it refers to this one object.
class Mutex : public Waitable {
 public:
  explicit Mutex(Machine& machine) : machine_(machine) {}
  ~Mutex() override;
  const char* type_name() const override { return "Mutant"; }
  std::vector<uint8_t>* security_descriptor() override { return &descriptor; }
  Grab try_acquire(Process& waiter) override;

  std::wstring key;  // the object-manager path of a named mutex; empty when unnamed
  std::vector<uint8_t> descriptor;
  DWORD owner_process = 0;  // 0: not owned
  uint32_t recursion = 0;

 private:
  Machine& machine_;
};

// The named kernel objects of the machine (a Machine component).
class NamedObjects {
 public:
  explicit NamedObjects(Machine& machine) : machine_(machine) {}

  // The object-manager path of `name` as `process` sees it: "Global\" names and names of
  // session 0 live in one namespace, "Local\" and bare names in the process's session.
  // Empty when the name is not valid.
  static std::wstring key_for(std::wstring_view name, DWORD session_id);

  std::shared_ptr<Mutex> find(const std::wstring& key) const;
  void add(const std::shared_ptr<Mutex>& mutex) { objects_[mutex->key] = mutex; }
  void remove(const std::wstring& key);

  // For tests: the mutex of that name as session 0 sees it, or null.
  std::shared_ptr<Mutex> mutex(std::wstring_view name) const { return find(key_for(name, 0)); }

 private:
  Machine& machine_;
  std::map<std::wstring, std::weak_ptr<Mutex>> objects_;
};

}  // namespace winsim
