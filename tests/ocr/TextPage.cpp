/*
 * Draws a page of known words into a PNG with Qt and returns each word with the pixel box of its
 * ink, so that recognised text and positions can be checked against what was drawn. The lines of
 * textPageLines repeat down the page until the height is used up.
 */
#include "ocr/TextPage.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

namespace ocrtest {

namespace {

void ensureGuiApplication() {
  if (QGuiApplication::instance()) return;
  // Must precede the constructor, which picks the platform plugin; offscreen needs no display.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  // Static because QGuiApplication keeps references to argc and argv for its whole life.
  static int argc = 1;
  static char name[] = "ocr_test";
  static char* argv[] = {name, nullptr};
  // Kept to the end of the process: Qt cannot be torn down from an exit handler.
  static QGuiApplication* app = new QGuiApplication(argc, argv);
  (void)app;
}

}  // namespace

// SearchablePdfTest looks up Invoice, Monday, Payment and regards by name, so these words must
// stay.
const std::vector<std::vector<std::string>>& textPageLines() {
  static const std::vector<std::vector<std::string>> lines = {
      {"Invoice", "number", "4721", "from", "the", "northern", "garden", "supply", "company"},
      {"Please", "find", "attached", "the", "delivery", "note", "for", "seven", "boxes", "of"},
      {"tulip", "bulbs", "and", "three", "bags", "of", "compost", "sent", "on", "Monday"},
      {"Payment", "is", "due", "within", "thirty", "days", "of", "the", "date", "above"},
      {"Thank", "you", "for", "your", "order", "and", "kind", "regards", "from", "us", "all"},
  };
  return lines;
}

TextPage writeTextPage(const std::string& path, int height) {
  ensureGuiApplication();
  TextPage page{2480, height, {}};
  QImage image(page.width, page.height, QImage::Format_RGB32);
  image.fill(QColor(250, 245, 215));
  image.setDotsPerMeterX(11812);  // 300.02 dpi: read back as 300, not 299.9994
  image.setDotsPerMeterY(11812);
  {
    // The enclosing block ends the painter before the image is saved.
    QPainter painter(&image);
    QFont font("DejaVu Serif");
    font.setPixelSize(50);  // 12 points at 300 dpi
    painter.setFont(font);
    painter.setPen(QColor(20, 30, 120));
    const QFontMetrics metrics(font);
    constexpr int kLineHeight = 150;
    const auto& lines = textPageLines();
    // A height of 1000 gives baselines 200, 350, 500 and 650, as 800 + 300 exceeds it; below 500
    // no line is drawn.
    for (int baseline = 200, i = 0; baseline + 2 * kLineHeight <= page.height;
         baseline += kLineHeight, ++i) {
      const auto& line = lines[static_cast<std::size_t>(i) % lines.size()];
      int x = 150;
      for (const std::string& word : line) {
        const QString text = QString::fromStdString(word);
        painter.drawText(x, baseline, text);
        const QRect ink = metrics.tightBoundingRect(text);
        // The ink box is relative to the drawing origin, and QRect's right and bottom are the last
        // pixel inside, so adding 1 makes those edges exclusive: at x 150, ink from 2 to 41 gives
        // 152 to 192.
        page.words.push_back({word, x + ink.left(), baseline + ink.top(), x + ink.right() + 1,
                              baseline + ink.bottom() + 1});
        x += metrics.horizontalAdvance(text + " ");
      }
    }
  }
  image.save(QString::fromStdString(path), "PNG");
  return page;
}

}  // namespace ocrtest
