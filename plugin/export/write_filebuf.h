// The export's output file: a standard file buffer opened for binary writing.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

class TarnFilebuf : public std::filebuf {};

class CWriteFilebuf : public TarnFilebuf {
 public:
  // Creates or truncates `path` for writing, without newline translation. Others may read and
  // write it meanwhile (the runtime's default sharing).
  bool Open(const std::wstring& path) {
    return open(std::filesystem::path(path), std::ios::out | std::ios::trunc | std::ios::binary) != nullptr;
  }
};
