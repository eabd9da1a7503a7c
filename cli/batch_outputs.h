#pragma once
// Where a batch writes, and what a rerun finds there: whole results, up to date or not,
// and the temporaries of saves that a killed run never finished.

#include <string>
#include <vector>

#include "cli/batch_inputs.h"

namespace kv {

// Folder / the input's place, with the extension Ext (with or without its dot) when given.
std::string BatchOutputPath(const std::string& Folder, const TBatchInput& Input, const std::string& Ext);

// Output exists and was written after Input last changed.
bool OutputUpToDate(const std::string& Input, const std::string& Output);

// Why an input's output must not be written: it is one of the inputs, or an earlier input
// already writes it. Empty Message when it may.
struct TRefusal {
  std::string Where, Message;  // Where: the file the message is about
};
std::vector<TRefusal> RefusedOutputs(const std::vector<TBatchInput>& Inputs, const std::vector<std::string>& Outputs);

// Removes the temporaries that a save of one of Outputs left when its run was killed.
// Only these outputs' temporaries are touched, so batches sharing the folders (other
// shards) keep theirs. Returns how many were removed.
std::size_t RemoveStaleTemporaries(const std::vector<std::string>& Outputs);

}  // namespace kv
