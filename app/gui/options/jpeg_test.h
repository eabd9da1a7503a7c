#pragma once
// The JPEG settings test as a job for a worker thread: the image written to a temporary
// JPEG file with the library's current JPEG settings, read back, the file removed.

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <string>

namespace pg {
class TPixelGraphic;
}

namespace kv {

struct TKVJPEGTestResult {
  std::unique_ptr<pg::TPixelGraphic> Image;  // as read back; null after a failure
  std::string FileName;                      // the test file, removed by now
  qint64 WriteTime = 0, ReadTime = 0;        // milliseconds
  qint64 FileSize = 0;                       // bytes
  QString Error;                             // empty on success
};

// Runs the test on Image, which the job owns. OnReading is called, on the calling thread,
// when writing is done and reading begins. The library's JPEG settings must not change
// while the job runs. A failure comes back as Error after the file is removed.
TKVJPEGTestResult RunJPEGTest(std::shared_ptr<pg::TPixelGraphic> Image, const std::function<void()>& OnReading);

}  // namespace kv
