#include "PastePreview.h"

#include "Surface.h"

namespace {

enum { Layer = 1 };  // over the selection's outline

}  // namespace

PastePreview::PastePreview(Surface &surface, const universe::Universe &universe, int pitch)
    : surface_(surface), universe_(universe), pitch_(pitch)
{
}

void PastePreview::start(universe::Stamp stamp, QPoint cell)
{
    stamp_ = std::move(stamp);
    cell_ = cell;
    active_ = true;
    show();
}

void PastePreview::moveTo(QPoint cell)
{
    cell_ = cell;
    show();
}

void PastePreview::turn(universe::Turn turn)
{
    switch (turn) {
    case universe::Turn::FlipLeftRight:
        stamp_.flipLeftRight();
        break;
    case universe::Turn::FlipTopBottom:
        stamp_.flipTopBottom();
        break;
    case universe::Turn::Clockwise:
        stamp_.turnClockwise();
        break;
    case universe::Turn::Anticlockwise:
        stamp_.turnAnticlockwise();
        break;
    }
    show();
}

void PastePreview::nextMode()
{
    mode_ = universe::nextMode(mode_);
}

universe::Bits PastePreview::placed() const
{
    return universe::placed(universe_.state().cells, universe_.Orlo(), stamp_, cell_.x(), cell_.y(), mode_);
}

void PastePreview::end()
{
    active_ = false;
    show();
}

QString PastePreview::title() const
{
    const std::string_view name = universe::modeName(mode_);
    return QStringLiteral("paste (%1)").arg(QString::fromLatin1(name.data(), qsizetype(name.size())));
}

// Green, half seen through: a live cell under it stays dark and a dead one light.
void PastePreview::show()
{
    Surface::Overlay overlay;
    if (active_) {
        for (const universe::CellPoint &c : stamp_.live())
            if (const auto at = universe::landing(cell_.x() + c.x, cell_.y() + c.y, universe_.Orlo()))
                overlay.fills.push_back(QRect(at->x * pitch_, at->y * pitch_, pitch_, pitch_));
        overlay.fill = QColor(0, 200, 0, 120);
        overlay.outlines = {QRect(cell_.x() * pitch_, cell_.y() * pitch_, stamp_.width() * pitch_,
                                  stamp_.height() * pitch_) &
                            QRect(QPoint(0, 0), surface_.drawingArea())};
        overlay.outlineColors[0] = QColor(0, 128, 0);
        overlay.outlineColors[1] = Qt::white;
    }
    surface_.setOverlay(Layer, std::move(overlay));
}
