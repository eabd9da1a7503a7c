// Printing: the page-fitting arithmetic, and a real print into a PDF file that is
// rendered back to find where the image landed.

#include <QPrinter>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include "pgraphic/qt/print.h"

using namespace pg;

namespace {

// The renderer may be a step off in a channel.
bool Near(QRgb A, QRgb B) {
  return qAbs(qRed(A) - qRed(B)) <= 2 && qAbs(qGreen(A) - qGreen(B)) <= 2 && qAbs(qBlue(A) - qBlue(B)) <= 2;
}

}  // namespace

class PrintTest : public QObject {
  Q_OBJECT

private slots:
  void printRect_data() {
    QTest::addColumn<int>("W");
    QTest::addColumn<int>("H");
    QTest::addColumn<int>("PW");
    QTest::addColumn<int>("PH");
    QTest::addColumn<double>("AX");
    QTest::addColumn<double>("AY");
    QTest::addColumn<QRect>("Expected");
    QTest::newRow("wider than the page") << 100 << 50 << 2000 << 3000 << 1.0 << 1.0 << QRect(QPoint(0, 1000), QPoint(1999, 1999));
    QTest::newRow("taller than the page") << 50 << 100 << 2000 << 3000 << 1.0 << 1.0 << QRect(QPoint(250, 0), QPoint(1749, 2999));
    QTest::newRow("page shape exactly") << 200 << 300 << 2000 << 3000 << 1.0 << 1.0 << QRect(0, 0, 2000, 3000);
    // Device pixels twice as high as wide: a square image is half as many rows as
    // columns, and it fits the page's width (2000 x 6000 on paper).
    QTest::newRow("tall device pixels") << 100 << 100 << 2000 << 3000 << 1.0 << 2.0 << QRect(QPoint(0, 1000), QPoint(1999, 1999));
    // Odd margin: (3000 - 1333) div 2 = 833.
    QTest::newRow("rounded and halved") << 300 << 200 << 1000 << 3000 << 1.0 << 0.5 << QRect(QPoint(0, 833), QPoint(999, 2166));
  }

  void printRect() {
    QFETCH(int, W);
    QFETCH(int, H);
    QFETCH(int, PW);
    QFETCH(int, PH);
    QFETCH(double, AX);
    QFETCH(double, AY);
    QFETCH(QRect, Expected);
    QCOMPARE(PrintRect(W, H, PW, PH, AX, AY), Expected);
  }

  // A wide image printed with automatic orientation lands on a landscape page, fills its
  // width and is centred vertically; the printer is portrait again afterwards. The PDF
  // is titled after what was printed.
  void printsIntoPdf() {
    QTemporaryDir Dir;
    QVERIFY(Dir.isValid());
    const QString Pdf = Dir.filePath("print.pdf");
    QPrinter Printer(QPrinter::HighResolution);
    Printer.setOutputFormat(QPrinter::PdfFormat);
    Printer.setOutputFileName(Pdf);
    Printer.setResolution(72);
    Printer.setPageSize(QPageSize(QPageSize::A4));
    Printer.setPageMargins(QMarginsF(0, 0, 0, 0));
    Printer.setPageOrientation(QPageLayout::Portrait);

    TPixelGraphic G;  // 4 : 1, left half red with a green top, right half blue
    G.SetFormat(40, 10, 3);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 40; ++x)
        G.SetPixel(x, y, x >= 20 ? RGBColor(0, 0, 255) : y < 5 ? RGBColor(0, 255, 0) : RGBColor(255, 0, 0));
    Print(G, Printer, false, true, nullptr, QStringLiteral("Kaffee – coffee.jpg"));
    QCOMPARE(Printer.pageLayout().orientation(), QPageLayout::Portrait);

    QProcess Info;
    Info.start(QFileInfo(KORVALA_PDFTOPPM).absolutePath() + "/pdfinfo", {Pdf});
    QVERIFY(Info.waitForFinished(60000));
    const QString Text = QString::fromUtf8(Info.readAllStandardOutput());
    QVERIFY2(Text.contains(QRegularExpression(QStringLiteral("^Title: +Kaffee – coffee\\.jpg$"),
                                              QRegularExpression::MultilineOption)),
             qPrintable(Text));

    QProcess Render;
    Render.start(KORVALA_PDFTOPPM, {"-r", "72", "-png", "-singlefile", Pdf, Dir.filePath("page")});
    QVERIFY(Render.waitForFinished(60000));
    QCOMPARE(Render.exitCode(), 0);
    const QImage Page(Dir.filePath("page.png"));
    QVERIFY(!Page.isNull());
    QVERIFY(Page.width() > Page.height());  // landscape A4: 842 x 595 points
    const int Mid = Page.height() / 2, Band = Page.width() / 4 / 2;  // the image is a quarter as high as wide
    QVERIFY(Near(Page.pixel(5, Mid + 4), QColor(Qt::red).rgb()));
    QVERIFY(Near(Page.pixel(5, Mid - 4), QColor(Qt::green).rgb()));
    QVERIFY(Near(Page.pixel(Page.width() - 6, Mid), QColor(Qt::blue).rgb()));
    QVERIFY(Near(Page.pixel(Page.width() / 4, Mid - Band + 4), QColor(Qt::green).rgb()));
    QVERIFY(Near(Page.pixel(Page.width() / 4, Mid - Band - 4), QColor(Qt::white).rgb()));
    QVERIFY(Near(Page.pixel(Page.width() * 3 / 4, Mid + Band + 4), QColor(Qt::white).rgb()));
  }

};

QTEST_MAIN(PrintTest)
#include "print_test.moc"
