#include "profileListDelegate.h"

#include <climits>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDebug>
#include <QLocale>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QTime>

#include "profileModel.h"

namespace {

// The widest text a one-line layout may take (QItemDelegate's own bound).
constexpr int kUnboundedTextWidth = INT_MAX / 256;

// A value as QItemDelegate shows it: numbers, dates and times in the
// option's locale, anything else as text with line breaks kept.
QString displayText(const QVariant& value, const QLocale& locale) {
    switch (value.userType()) {
        case QMetaType::Float:
        case QMetaType::Double:
            return locale.toString(value.toReal());
        case QMetaType::Int:
        case QMetaType::LongLong:
            return locale.toString(value.toLongLong());
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            return locale.toString(value.toULongLong());
        case QMetaType::QDate:
            return locale.toString(value.toDate(), QLocale::ShortFormat);
        case QMetaType::QTime:
            return locale.toString(value.toTime(), QLocale::ShortFormat);
        case QMetaType::QDateTime:
            return locale.toString(value.toDateTime(), QLocale::ShortFormat);
        default: {
            QString text = value.toString();
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            return text;
        }
    }
}

// The room the text may be laid out in: the row's width when it wraps beside
// the icon, the icon's width when it wraps under or over it, else unbounded.
QRect textLayoutBounds(const QStyleOptionViewItem& option) {
    QRect rect = option.rect;
    const bool wrap = option.features & QStyleOptionViewItem::WrapText;
    switch (option.decorationPosition) {
        case QStyleOptionViewItem::Left:
        case QStyleOptionViewItem::Right:
            rect.setWidth(wrap && rect.isValid() ? rect.width() : kUnboundedTextWidth);
            break;
        case QStyleOptionViewItem::Top:
        case QStyleOptionViewItem::Bottom:
            rect.setWidth(wrap ? option.decorationSize.width() : kUnboundedTextWidth);
            break;
    }
    return rect;
}

const QPixmap* pixmapOf(const QVariant& value) {
    return value.isValid() ? value.value<const QPixmap*>() : nullptr;
}

}  // namespace

ProfileListItemDelegate::ProfileListItemDelegate(QObject* parent) : QItemDelegate(parent) {}

void ProfileListItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    painter->save();
    if (hasClipping()) {
        painter->setClipRect(option.rect);
    }
    QStyleOptionViewItem opt = setOptions(index, option);

    const QVariant twoLineValue = index.data(ProfileTwoLineRole);
    const bool twoLine = twoLineValue.isValid() && twoLineValue.toBool();

    const QPixmap* icon = pixmapOf(index.data(ProfileIconRole));
    QRect decorationRect;
    if (icon != nullptr) {
        decorationRect = QRect(QPoint(0, 0), icon->size());
    }

    QString text;
    QRect textRect;
    const QVariant nameValue = index.data(ProfileNameRole);
    if (nameValue.isValid() && !nameValue.isNull()) {
        text = displayText(nameValue, opt.locale);
        textRect = textRectangle(painter, textLayoutBounds(opt), opt.font, text);
    }

    QRect checkRect;
    doLayout(opt, &checkRect, &decorationRect, &textRect, false);

    const QVariant currentValue = index.data(ProfileCurrentRole);
    const QPixmap* selectionImage = pixmapOf(index.data(SelectionImageRole));
    if (currentValue.isValid() && !currentValue.isNull() && currentValue.toBool() &&
        selectionImage != nullptr && !selectionImage->isNull()) {
        painter->drawPixmap(option.rect, *selectionImage);
    } else {
        drawBackground(painter, opt, index);
    }

    if (icon != nullptr) {
        drawDecoration(painter, opt, decorationRect, *icon);
    }

    // Names and comments keep their colours on the hovered row.
    opt.state &= ~QStyle::State_Selected;

    if (!twoLine) {
        drawDisplay(painter, opt, textRect, text);
        painter->restore();
        return;
    }

    const int x1 = textRect.left();
    const int y1 = textRect.top();
    const int x2 = textRect.right();
    const int y2 = textRect.bottom();
    const int height = y2 - y1 + 1;

    // The name: one bold line in the top third, elided when too long.
    const QRect nameBand(QPoint(x1, y1), QPoint(x2 - 5, y2 - 2 * height / 3));
    opt.features &= ~QStyleOptionViewItem::WrapText;
    opt.font.setWeight(QFont::Bold);
    opt.fontMetrics = QFontMetrics(opt.font);
    drawDisplay(painter, opt, nameBand, text);
    opt.font.setWeight(QFont::Normal);

    // The comment: wrapped in the rest of the row.
    const QVariant commentValue = index.data(ProfileCommentRole);
    if (commentValue.isValid() && !commentValue.isNull()) {
        opt.features |= QStyleOptionViewItem::WrapText;
        const QRect commentBand(QPoint(x1, nameBand.bottom() + 1), QPoint(x2 - 5, y2));
        drawDisplay(painter, opt, commentBand, displayText(commentValue, opt.locale));
    }

    const QPixmap* mark = pixmapOf(index.data(ProfileMarkRole));
    if (mark != nullptr && !mark->isNull()) {
        const QRect target(QPoint(x2 - 3 - mark->width(), y1 + 3),
                           QPoint(x2 - 3, y1 + 3 + mark->height()));
        painter->drawPixmap(target, *mark, mark->rect());
    }
    painter->restore();
}

void ProfileListItemDelegate::doLayout(const QStyleOptionViewItem& option, QRect* checkRect,
                                       QRect* decorationRect, QRect* textRect, bool hint) const {
    QStyle* style = QApplication::style();
    const bool hasCheck = checkRect->isValid();
    const bool hasDecoration = decorationRect->isValid();
    const bool hasText = textRect->isValid();
    const int frameMargin = (hasCheck || hasDecoration || hasText)
                                ? style->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1
                                : 0;
    const int textMargin = hasText ? frameMargin : 0;
    const int decorationMargin = hasDecoration ? frameMargin : 0;
    const int checkMargin = hasCheck ? frameMargin : 0;
    const int x = option.rect.left();
    const int y = option.rect.top();
    const bool leftToRight = option.direction == Qt::LeftToRight;

    textRect->adjust(-textMargin, 0, textMargin, 0);
    if (textRect->height() == 0 && (!hasDecoration || !hint)) {
        // Without text an item still keeps a line's height.
        textRect->setHeight(option.fontMetrics.height());
    }

    QSize decorationSize(0, 0);
    if (hasDecoration) {
        decorationSize = decorationRect->size();
        decorationSize.rwidth() += 2 * decorationMargin;
    }

    int w;
    int h;
    if (hint) {
        h = qMax(checkRect->height(), qMax(textRect->height(), decorationSize.height()));
        if (option.decorationPosition == QStyleOptionViewItem::Left ||
            option.decorationPosition == QStyleOptionViewItem::Right) {
            w = textRect->width() + decorationSize.width();
        } else {
            w = qMax(textRect->width(), decorationSize.width());
        }
    } else {
        w = option.rect.width();
        h = option.rect.height();
    }

    int cw = 0;
    QRect check;
    if (hasCheck) {
        cw = checkRect->width() + 2 * checkMargin;
        if (hint) {
            w += cw;
        }
        check = leftToRight ? QRect(x, y, cw, h) : QRect(x + w - cw, y, cw, h);
    }

    QRect display;
    QRect decoration;
    switch (option.decorationPosition) {
        case QStyleOptionViewItem::Top: {
            if (hasDecoration) {
                decorationSize.setHeight(decorationSize.height() + decorationMargin);
            }
            h = hint ? textRect->height() : h - decorationSize.height();
            const int left = leftToRight ? x + cw : x;
            decoration.setRect(left, y, w - cw, decorationSize.height());
            display.setRect(left, y + decorationSize.height(), w - cw, h);
            break;
        }
        case QStyleOptionViewItem::Bottom: {
            if (hasText) {
                textRect->setHeight(textRect->height() + textMargin);
            }
            h = hint ? textRect->height() + decorationSize.height() : h;
            const int left = leftToRight ? x + cw : x;
            display.setRect(left, y, w - cw, textRect->height());
            decoration.setRect(left, y + textRect->height(), w - cw, h - textRect->height());
            break;
        }
        case QStyleOptionViewItem::Left:
            if (leftToRight) {
                decoration.setRect(x + cw, y, decorationSize.width(), h);
                display.setRect(decoration.right() + 1, y, w - decorationSize.width() - cw, h);
            } else {
                display.setRect(x, y, w - decorationSize.width() - cw, h);
                decoration.setRect(display.right() + 1, y, decorationSize.width(), h);
            }
            break;
        case QStyleOptionViewItem::Right:
            if (leftToRight) {
                display.setRect(x + cw, y, w - decorationSize.width() - cw, h);
                decoration.setRect(display.right() + 1, y, decorationSize.width(), h);
            } else {
                decoration.setRect(x, y, decorationSize.width(), h);
                display.setRect(decoration.right() + 1, y, w - decorationSize.width() - cw, h);
            }
            break;
        default:
            qWarning("doLayout: decoration position is invalid");
            decoration = *decorationRect;
            break;
    }

    if (hint) {
        *checkRect = check;
        *decorationRect = decoration;
        *textRect = display;
        return;
    }
    *checkRect = QStyle::alignedRect(option.direction, Qt::AlignCenter, checkRect->size(), check);
    *decorationRect = QStyle::alignedRect(option.direction, option.decorationAlignment,
                                          decorationRect->size(), decoration);
    // The text takes the whole column when the decoration is shown selected,
    // else only its own size.
    if (option.showDecorationSelected) {
        *textRect = display;
    } else {
        *textRect = QStyle::alignedRect(option.direction, option.displayAlignment,
                                        textRect->size().boundedTo(display.size()), display);
    }
}
