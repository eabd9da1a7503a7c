#include "app/gui/options/jpeg_test.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryFile>

#include <exception>

#include "pgraphic/pixel_graphic.h"
#include "pgraphic/stream.h"

namespace kv {

namespace {

void WriteAndReadBack(pg::TPixelGraphic& Image, const std::function<void()>& OnReading, TKVJPEGTestResult& Result) {
  // JPEG holds true colour and grey only: convert anything else without asking.
  Image.SetSaveColorResWarningAction(pg::pgwaIgnore);
  // A temporary folder that does not exist comes back as an empty path, which would
  // put the file into the root folder.
  const QString TempFolder = QDir::tempPath();
  if (TempFolder.isEmpty() || !QFileInfo(TempFolder).isDir())
    throw pg::EPGStreamError("Cannot create a temporary file: the temporary folder does not exist");
  // Removes the file when it goes out of scope, on every path.
  QTemporaryFile TestFile(TempFolder + QStringLiteral("/KVTXXXXXX"));
  if (!TestFile.open())
    throw pg::EPGStreamError("Cannot create a temporary file in " + TempFolder.toStdString() + ": " +
                             TestFile.errorString().toStdString());
  // Closed, the name stays reserved; the stream below opens it on its own.
  TestFile.close();
  const QString QtName = TestFile.fileName();
  Result.FileName = QtName.toStdString();

  QElapsedTimer Ticks;
  Ticks.start();
  {
    pg::TFileStream Stream(Result.FileName, pg::TFileStream::TMode::Create);
    Image.SaveToStreamExt(Stream, "jpg");
    Stream.Close();
  }
  Result.WriteTime = Ticks.elapsed();
  Result.FileSize = QFileInfo(QtName).size();

  OnReading();
  Ticks.restart();
  auto ReadBack = std::make_unique<pg::TPixelGraphic>();
  // No box can come up on a worker; a file just written has nothing to warn about.
  ReadBack->SetReadWarningAction(pg::pgwaIgnore);
  ReadBack->LoadFromFile(Result.FileName);
  Result.ReadTime = Ticks.elapsed();
  Result.Image = std::move(ReadBack);
}

}  // namespace

TKVJPEGTestResult RunJPEGTest(std::shared_ptr<pg::TPixelGraphic> Image, const std::function<void()>& OnReading) {
  TKVJPEGTestResult Result;
  try {
    WriteAndReadBack(*Image, OnReading, Result);
  } catch (const std::exception& Error) {
    Result.Image.reset();
    Result.Error = QString::fromUtf8(Error.what());
  }
  return Result;
}

}  // namespace kv
