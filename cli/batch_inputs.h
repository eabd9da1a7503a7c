#pragma once
// The files of a batch: named on the command line, read from a list, or found by walking
// folders; and the share of them that one of N machines or processes takes.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

namespace kv {

struct TBatchInput {
  std::string Path;      // where it is read
  std::string Relative;  // '/'-separated place below the output folder; also the shard key
  bool Found = false;    // found in a folder: a file no reader knows is passed over, not failed
};

// FNV-1a, 64 bits: the same for the same bytes on every machine and in every run.
std::uint64_t ShardHash(std::string_view Bytes);

// "K/N" with 1 <= K <= N: the K-th of N disjoint shares that together cover the batch.
struct TShard {
  std::uint64_t K = 1, N = 1;
  bool Holds(const TBatchInput& Input) const { return ShardHash(Input.Relative) % N == K - 1; }
};
bool ParseShard(const std::string& Text, TShard& Shard);

// One path per line (a carriage return before the line end is dropped), or paths ended
// by NUL bytes; empty entries are left out.
std::vector<std::string> ReadPathList(std::istream& In, bool NulSeparated);

// Named files keep only their file name below the output folder; listed ones keep their
// folders when the listed path is relative and stays below the current folder. With
// Recursive, a folder stands for every file below it (its own name is not part of the
// place, a listed folder's path is); links to folders are not followed, the folder
// Exclude (the output folder) and the temporaries of an interrupted save are left out.
// Sorted by place, so every run and every machine sees the same order.
std::vector<TBatchInput> CollectInputs(const std::vector<std::string>& Named, const std::vector<std::string>& Listed,
                                       bool Recursive, const std::string& Exclude);

// ".NAME.kvtDIGITS": the name TPixelGraphic::SaveToFile writes a file's data under before
// it renames the whole file to NAME. Returns NAME, or empty for any other name.
std::string SaveTemporaryTarget(const std::string& FileName);

}  // namespace kv
