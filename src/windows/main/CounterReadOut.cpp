#include "CounterReadOut.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <cmath>

namespace {

// Below this the digits are no longer legible on an ordinary screen.
constexpr int SmallestPixelSize = 8;

int digitsOf(qint64 value)
{
    return int(QString::number(value).size());
}

}  // namespace

CounterReadOut::CounterReadOut(QLineEdit *box, const Unit &unit, const QString &explanation)
    : box_(box), unit_(unit), explanation_(explanation), normal_(box->font())
{
    if (normal_.pixelSize() <= 0)
        normal_.setPixelSize(QFontInfo(normal_).pixelSize());
    // Digits, spaces and a unit letter need none of the shaping a text engine
    // does for other scripts, and the box is laid out again at each
    // generation: without it the same glyphs land on the same pixels, in a
    // fraction of the time.
    normal_.setStyleStrategy(QFont::PreferNoShaping);
    box->setFont(normal_);
    value_ = box->text().toLongLong();
    fittedDigits_ = digitsOf(value_);
    showDetails();
}

QString CounterReadOut::compact(qint64 value)
{
    static const char *const units[] = {"", " k", " M", " G", " T"};
    double shown = double(value);
    int unit = 0;
    while (std::abs(shown) >= 999.5 && unit < 4) {
        shown /= 1000;
        ++unit;
    }
    // Three significant digits: 4.73 M, 47.3 M, 473 M.
    const int decimals = unit == 0 ? 0 : std::abs(shown) < 9.995 ? 2 : std::abs(shown) < 99.95 ? 1 : 0;
    return QString::number(shown, 'f', decimals) + QLatin1String(units[unit]);
}

bool CounterReadOut::fits(const QString &text, const QFont &font) const
{
    // The width the line edit leaves for its text: the frame and its margins off.
    QStyleOptionFrame option;
    option.initFrom(box_);
    option.lineWidth = box_->hasFrame() ? box_->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box_) : 0;
    const QRect inside = box_->style()->subElementRect(QStyle::SE_LineEditContents, &option, box_)
                             .marginsRemoved(box_->textMargins());
    const int cursorRoom = 2 * 2;  // a line edit keeps a few pixels either side of its text
    return QFontMetrics(font).horizontalAdvance(text) <= inside.width() - cursorRoom;
}

void CounterReadOut::show(qint64 value)
{
    value_ = value;
    const QString exact = QString::number(value);
    const int digits = int(exact.size());
    if (digits != fittedDigits_) {
        fittedDigits_ = digits;
        QFont font = normal_;
        compact_ = true;
        for (int size = normal_.pixelSize(); size >= SmallestPixelSize; --size) {
            font.setPixelSize(size);
            if (fits(exact, font)) {
                compact_ = false;
                break;
            }
        }
        if (compact_)
            font = normal_;
        if (box_->font() != font)
            box_->setFont(font);
    }
    const QString text = compact_ ? compact(value) : exact;
    // A box that already shows the text is left alone: writing it again would
    // lay out and repaint the same text.
    if (box_->text() != text)
        box_->setText(text);
}

void CounterReadOut::showDetails(const QString &more)
{
    QString details = QStringLiteral("%1 %2").arg(value_).arg(value_ == 1 ? unit_.one : unit_.many);
    if (!more.isEmpty())
        details += QLatin1Char('\n') + more;
    if (box_->toolTip() != details)
        box_->setToolTip(details);
    // A screen reader hears the exact number first, then what it counts.
    const QString description = explanation_.isEmpty() ? details : details + QLatin1String(". ") + explanation_;
    if (box_->accessibleDescription() != description)
        box_->setAccessibleDescription(description);
}
