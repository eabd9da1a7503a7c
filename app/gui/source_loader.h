#pragma once
// TKVSourceLoader: decodes a new source on a worker thread, from a file or from what the
// clipboard held, and hands the picture over on this object's thread, with a copy that
// the shrink job reads (made on the worker too: copying a large photo would hold up the
// window). A second load while one runs supersedes it: the older picture is dropped
// when it arrives.

#include <QFutureWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

#include "pgraphic/pixel_graphic.h"

class QMimeData;

namespace kv {

class TKVSourceLoader : public QObject {
  Q_OBJECT

public:
  explicit TKVSourceLoader(QObject* Parent = nullptr);
  // Waits for every decode still running.
  ~TKVSourceLoader() override;

  // Reads the file at Path (absolute) as the viewer would: the library's read warnings
  // answered as ReadWarningAction says, transparency laid on BackGroundColor.
  void LoadFile(const QString& Path, pg::TPGWarningAction ReadWarningAction, pg::TRGB BackGroundColor);
  // Takes the clipboard's image as pasting would; Data is read here, decoded on the worker.
  void LoadClipboard(const QMimeData& Data);
  bool Loading() const { return FPending > 0 && FLatestOpen; }
  // The picture of the load that ended last, and its copy for the job; empty after
  // they were taken.
  std::unique_ptr<pg::TPixelGraphic> TakeImage() { return std::move(FImage); }
  std::shared_ptr<const pg::TPixelGraphic> TakeJobCopy() { return std::move(FJobCopy); }

signals:
  void loaded();
  // The load failed with the library's message.
  void failed(const QString& Message);

private:
  struct TOutcome {
    std::unique_ptr<pg::TPixelGraphic> Image;
    std::shared_ptr<const pg::TPixelGraphic> JobCopy;
    QString Error;
  };
  using TWork = std::function<void(pg::TPixelGraphic&)>;
  void Run(TWork Work);

  int FSerial = 0;
  int FPending = 0;
  bool FLatestOpen = false;
  std::unique_ptr<pg::TPixelGraphic> FImage;
  std::shared_ptr<const pg::TPixelGraphic> FJobCopy;
};

// The library's warning boxes may be raised by a decode on a worker: this routes them to
// the GUI thread, the worker waiting for the answer. Call once the boxes are installed.
void RouteWarningBoxesToGuiThread();

}  // namespace kv
