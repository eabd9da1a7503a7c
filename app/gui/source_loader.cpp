/*
 * Decodes a new source on a QtConcurrent worker and hands the result back on this object's thread.
 * Each load gets a serial number. When its future finishes, the handler drops an outcome whose
 * serial is no longer the latest; otherwise it stores the picture and its job copy and emits
 * loaded, or emits failed with the caught message. The clipboard's contents are read on the
 * calling thread, and only plain values reach the worker. RouteWarningBoxesToGuiThread wraps the
 * installed box handler so that a call made on a worker waits for the GUI thread's answer.
 */
#include "app/gui/source_loader.h"

#include <QCoreApplication>
#include <QImage>
#include <QMimeData>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>

#include "pgraphic/qt/clipboard.h"
#include "pgraphic/warning.h"

namespace kv {

TKVSourceLoader::TKVSourceLoader(QObject* Parent) : QObject(Parent) {}

TKVSourceLoader::~TKVSourceLoader() {
  // The watchers are children of this object and still alive here, so each running decode is
  // waited for before the members it reports into are destroyed.
  for (QFutureWatcherBase* Watcher : findChildren<QFutureWatcherBase*>()) Watcher->waitForFinished();
}

void TKVSourceLoader::LoadFile(const QString& Path, pg::TPGWarningAction ReadWarningAction, pg::TRGB BackGroundColor) {
  Run([File = Path.toStdString(), ReadWarningAction, BackGroundColor](pg::TPixelGraphic& Graphic) {
    Graphic.SetReadWarningAction(ReadWarningAction);
    Graphic.SetBackGroundColor(BackGroundColor);
    Graphic.LoadFromFile(File);
  });
}

void TKVSourceLoader::LoadClipboard(const QMimeData& Data) {
  // The clipboard belongs to this thread: its contents travel as plain values.
  const bool HasBlock = Data.hasFormat(pg::DIBMimeType);
  // A DIB block is preferred: when one is present, the image data is not read at all.
  const QByteArray Block = HasBlock ? Data.data(pg::DIBMimeType) : QByteArray();
  const QImage Image = HasBlock ? QImage() : qvariant_cast<QImage>(Data.imageData());
  Run([HasBlock, Block, Image](pg::TPixelGraphic& Graphic) {
    QMimeData Copy;
    if (HasBlock) Copy.setData(pg::DIBMimeType, Block);
    else if (!Image.isNull()) Copy.setImageData(Image);
    // The worker builds its own QMimeData from the copied values, since the original belongs to
    // the caller's thread.
    pg::LoadFromClipboardFormat(Graphic, &Copy);
  });
}

void TKVSourceLoader::Run(TWork Work) {
  // Example: two loads give serials 1 and 2 and FPending 2. The first to finish lowers FPending to
  // 1 and returns at the serial check, so Loading stays true until serial 2 clears FLatestOpen.
  const int Serial = ++FSerial;
  ++FPending;
  FLatestOpen = true;
  auto* Watcher = new QFutureWatcher<std::shared_ptr<TOutcome>>(this);
  connect(Watcher, &QFutureWatcherBase::finished, this, [this, Watcher, Serial] {
    const std::shared_ptr<TOutcome> Outcome = Watcher->result();
    // The watcher is deleted only after this handler has returned.
    Watcher->deleteLater();
    --FPending;
    if (Serial != FSerial) return;  // superseded by a later load
    FLatestOpen = false;
    if (!Outcome->Error.isEmpty()) {
      emit failed(Outcome->Error);
      return;
    }
    FImage = std::move(Outcome->Image);
    FJobCopy = std::move(Outcome->JobCopy);
    emit loaded();
  });
  Watcher->setFuture(QtConcurrent::run([Work = std::move(Work)] {
    auto Outcome = std::make_shared<TOutcome>();
    try {
      auto Graphic = std::make_unique<pg::TPixelGraphic>();
      Work(*Graphic);
      // Making the copy here keeps the copy of a large picture off this object's thread.
      auto Copy = std::make_shared<pg::TPixelGraphic>();
      Copy->Assign(Graphic.get());
      Outcome->Image = std::move(Graphic);
      Outcome->JobCopy = std::move(Copy);
    } catch (const std::exception& E) {
      Outcome->Error = QString::fromUtf8(E.what());
    }
    return Outcome;
  }));
}

void RouteWarningBoxesToGuiThread() {
  const pg::TPGWarningBoxHandler Box = pg::GetPGWarningBoxHandler();
  if (!Box) return;
  pg::SetPGWarningBoxHandler([Box](const std::string& Caption, const std::string& Text, pg::TPGBoxButtons Buttons) {
    QCoreApplication* App = QCoreApplication::instance();
    // With no application, or when already on its thread, the box is shown directly.
    if (!App || QThread::currentThread() == App->thread()) return Box(Caption, Text, Buttons);
    pg::TPGBoxResult Answer = pg::TPGBoxResult::Cancel;
    // Blocks the worker until the GUI thread has answered, which keeps the by-reference capture
    // valid. If the call cannot be queued, Answer stays Cancel.
    QMetaObject::invokeMethod(
        App, [&] { Answer = Box(Caption, Text, Buttons); }, Qt::BlockingQueuedConnection);
    return Answer;
  });
}

}  // namespace kv
