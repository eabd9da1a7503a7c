// Timings of the file dialogs' preview of a 6000 x 4000 JPEG photograph, with the JPEG
// decoded at full size (as the preview did first) and at the reduced scale the preview
// area allows:
//   PreviewProduction  the preview producer alone, from its start to the finished
//                      preview arriving on the owner's thread;
//   SelectionToPreview the open dialog, from selecting the file in its list to the
//                      preview being ready (150 ms of it are the restart delay).
// The photograph is a real one (the test corpus's chelsea.png, found in any build
// folder of this tree) stretched up with the library; without it, a synthetic picture.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFileSystemModel>
#include <QListView>
#include <QTemporaryDir>

#include <filesystem>
#include <memory>

#include "pgraphic/qt/file_dialogs.h"
#include "pgraphic/qt/preview_thread.h"
#include "pgraphic/settings.h"

using namespace pg;

namespace {

constexpr int PhotoWidth = 6000, PhotoHeight = 4000;

std::filesystem::path CorpusPhoto() {
  const std::filesystem::path Build = std::filesystem::path(__FILE__).parent_path().parent_path() / "build";
  std::error_code Error;
  for (const auto& Entry : std::filesystem::directory_iterator(Build, Error)) {
    const std::filesystem::path Photo = Entry.path() / "corpus" / "src" / "chelsea.png";
    if (std::filesystem::is_regular_file(Photo, Error)) return Photo;
  }
  return {};
}

// The benchmark's JPEG, written once per run.
class TPhotoFile {
public:
  TPhotoFile() {
    TPixelGraphic Source;
    const std::filesystem::path Photo = CorpusPhoto();
    if (!Photo.empty()) {
      Source.LoadFromFile(Photo.string());
    } else {
      Source.SetFormat(600, 400, 3);
      for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 600; ++x) Source.SetPixel(x, y, RGBColor(x * 255 / 600, y * 255 / 400, (x * y) % 256));
    }
    TPixelGraphic Big;
    Big.SetStretchMode(smPrecise);
    Big.SetFormat(PhotoWidth, PhotoHeight, 3);
    Big.StretchFrom(Source);
    const std::uint8_t Quality = JPEGCompQuality;
    JPEGCompQuality = 90;
    Big.SaveToFile(Path().toStdString());
    JPEGCompQuality = Quality;
    Real = !Photo.empty();
  }
  QString Path() const { return FDir.filePath(QStringLiteral("photo.jpg")); }
  QString Folder() const { return FDir.path(); }
  bool Real = false;

private:
  QTemporaryDir FDir;
};

const TPhotoFile& Photo() {
  static const TPhotoFile File;
  return File;
}

// The inner size of the open dialog's preview area.
QSize PreviewAreaSize() {
  TPGOpenDialog D;
  const auto Dialog = D.CreateDialog(nullptr);
  return Dialog->findChild<TPGFileDialogPanel*>()->PreviewArea()->InnerDeviceSize();
}

void PreviewProduction(benchmark::State& State) {
  const bool Reduced = State.range(0) != 0;
  TPreviewJob Job;
  Job.FileName = Photo().Path().toStdString();
  Job.MaxSize = PreviewAreaSize();
  Job.ImageSize = QSize(PhotoWidth, PhotoHeight);
  Job.DisplayDepth = 24;
  Job.ReducedDecode = Reduced;
  QObject Context;
  for (auto _ : State) {
    std::unique_ptr<TPixelGraphic> Preview;
    TCreateOpenSaveDialogPaintPGThread Producer(
        Job, {&Context, [&](std::unique_ptr<TPixelGraphic> P) { Preview = std::move(P); }, nullptr});
    Producer.Resume();
    while (!Preview) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    benchmark::DoNotOptimize(Preview.get());
  }
  State.SetLabel(Photo().Real ? "photograph" : "synthetic picture");
}

void SelectionToPreview(benchmark::State& State) {
  TPGOpenDialog D;
  D.SetInitialDir(Photo().Folder().toStdString());
  D.SetDisplayDepth(24);
  D.SetReducedDecode(State.range(0) != 0);
  const auto Dialog = D.CreateDialog(nullptr);
  Dialog->show();
  auto* Panel = Dialog->findChild<TPGFileDialogPanel*>();
  auto* View = Dialog->findChild<QListView*>(QStringLiteral("listView"));
  auto* Model = Dialog->findChild<QFileSystemModel*>();
  const QModelIndex Index = Model->index(Photo().Path());
  bool Ready = false;
  QObject::connect(Panel, &TPGFileDialogPanel::PreviewReady, Panel, [&] { Ready = true; });
  for (auto _ : State) {
    // Away from the file and back, as a user clicking it again.
    View->selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::Clear);
    Ready = false;
    View->selectionModel()->setCurrentIndex(Index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    while (!Ready) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  }
  State.SetLabel(Photo().Real ? "photograph" : "synthetic picture");
}

}  // namespace

BENCHMARK(PreviewProduction)->ArgName("reduced")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(SelectionToPreview)->ArgName("reduced")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
