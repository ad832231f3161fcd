/*
 * Turns a font tag's text into a straight-alpha RGBA picture in two passes. The first lays out
 * each line of the text and measures its advance, height and overhanging ink; the sums and maxima
 * of those give the picture's size. The second draws the kept layouts into an image of that size
 * and copies its rows out. Measuring has to finish first, since the widest line and the largest
 * left overhang place all the others.
 */
#include "TextPicture.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "EngineError.h"
#include "TarvoErrors.h"

namespace enginecomposite {

namespace {

// Longest side of a text picture: beyond it the text is refused rather
// than allocated.
constexpr int kMaxSide = 16384;

// Needs tag.size above 0, because setPixelSize rejects other values; DrawFontTag returns before
// calling when it is not. An empty face leaves the application's default family.
QFont fontOf(const FontTag& tag) {
    QFont font;
    if (!tag.face.empty()) {
        font.setFamily(QString::fromStdString(tag.face));
    }
    font.setPixelSize(tag.size);
    font.setItalic(tag.italic);
    font.setBold(tag.bold);
    font.setUnderline(tag.underline);
    font.setStrikeOut(tag.strikeout);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

// One laid-out line of the text.
struct Line {
    std::unique_ptr<QTextLayout> layout;
    qreal width = 0;   // advance width
    qreal height = 0;  // line height
    qreal left = 0;    // ink to the left of the pen's start (italic, overhangs)
    qreal right = 0;   // ink beyond the advance
};

}  // namespace

RgbaPicture DrawFontTag(const FontTag& tag) {
    RgbaPicture picture;
    if (tag.text.empty() || tag.size <= 0) {
        return picture;
    }
    // The cast is null both with no application object and with a plain QCoreApplication, which
    // has no fonts.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        throw enginecommon::EngineError(
            ERR_BAD_STATE, "Text watermarks are drawn only inside the program (no display)");
    }
    const QFont font = fontOf(tag);
    const QFontMetricsF metrics(font);
    std::vector<Line> lines;
    qreal width = 0;
    qreal height = 0;
    qreal left = 0;
    for (const QString& text : QString::fromStdString(tag.text).split(QLatin1Char('\n'))) {
        Line line;
        line.layout = std::make_unique<QTextLayout>(text, font);
        line.layout->setCacheEnabled(true);
        line.layout->beginLayout();
        QTextLine laid = line.layout->createLine();
        if (laid.isValid()) {
            // A width far beyond kMaxSide keeps the text from wrapping, so one QTextLine holds the
            // whole line.
            laid.setLineWidth(1e7);
        }
        line.layout->endLayout();
        line.width = laid.isValid() ? laid.naturalTextWidth() : 0;
        line.height = laid.isValid() ? laid.height() : metrics.height();
        const QRectF ink = metrics.boundingRect(text);
        line.left = std::max<qreal>(0, -ink.left());
        // With an advance of 50 and ink reaching 52, right is 2; ink that ends inside the advance
        // gives 0.
        line.right = std::max<qreal>(0, ink.right() - line.width);
        if (tag.italic) {
            // Slanted glyphs reach past their advance by about a fifth of
            // the ascent.
            line.right = std::max(line.right, metrics.ascent() * 0.25);
        }
        // One left margin serves all lines: with overhangs of 0 and 3 both pens start at x = 3, so
        // the lines stay aligned and no ink is cut.
        left = std::max(left, line.left);
        width = std::max(width, line.width + line.right);
        height += line.height;
        lines.push_back(std::move(line));
    }
    const int w = static_cast<int>(std::ceil(left + width)) + 1;
    const int h = static_cast<int>(std::ceil(height));
    if (w > kMaxSide || h > kMaxSide) {
        throw enginecommon::EngineError(ERR_NO_MEMORY,
                                        "The text watermark is too large to be drawn");
    }
    // The extra pixel added to w means that 1 stands for no width at all.
    if (w <= 1 || h <= 0) {
        return picture;
    }
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) {
        throw enginecommon::EngineError(ERR_NO_MEMORY, "No memory for the text watermark");
    }
    image.fill(Qt::transparent);
    {
        // The inner block destroys the painter before the image is read below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(tag.red, tag.green, tag.blue, tag.alpha));
        qreal y = 0;
        for (const Line& line : lines) {
            line.layout->draw(&painter, QPointF(left, y));
            y += line.height;
        }
    }
    // Undoes the premultiplication RgbaPicture doesn't allow: a stored red of 100 at alpha 128
    // becomes about 199.
    const QImage straight = image.convertToFormat(QImage::Format_RGBA8888);
    picture.width = w;
    picture.height = h;
    picture.pixels.resize(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y) {
        std::memcpy(picture.row(y), straight.constScanLine(y), static_cast<size_t>(w) * 4);
    }
    return picture;
}

RgbaPicture DrawHtmlText(const std::string& html) {
    return DrawFontTag(ParseFontTag(html));
}

}  // namespace enginecomposite
