#pragma once
// A picture file as a row source for the stretch. Where the format's reader decodes
// rows top-down and the loaded picture would need no whole-image step afterwards (no
// turn upright, no gamma re-mapping), a thread of its own decodes ahead into a bounded
// ring of rows while the caller works, so the memory needed depends on the buffer and
// not on the picture's size, and decoding and resampling share the two cores. Other
// files are loaded whole first, exactly as a load would.

#include <cstddef>
#include <memory>
#include <string>

#include "pgraphic/row_source.h"
#include "pgraphic/warning.h"

namespace pg {

// Decoded rows held ahead of the caller at most (at least two rows).
inline constexpr std::size_t DefaultRowBufferBytes = std::size_t{16} << 20;

// Raises what a load raises for a file it cannot open or whose header it cannot read;
// damage found further on is raised by the source's Row or Finish. ReadWarningAction
// is the policy for the reader's warnings, as an image's.
std::unique_ptr<TRowSource> OpenRowSource(const std::string& FileName, TPGWarningAction ReadWarningAction,
                                          std::size_t BufferBytes = DefaultRowBufferBytes);

}  // namespace pg
