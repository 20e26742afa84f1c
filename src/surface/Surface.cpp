#include "Surface.h"

#include "SurfaceAccessible.h"

#include <QKeyEvent>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

Surface::Surface(QSize drawingArea, QWidget *parent)
    : QFrame(parent),
      image_(drawingArea, QImage::Format_RGB32),
      background_(palette().color(QPalette::Button).rgb()),
      bucketColumns_((drawingArea.width() + BucketSize - 1) / BucketSize),
      bucketRows_((drawingArea.height() + BucketSize - 1) / BucketSize)
{
    installSurfaceAccessibility();
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setLineWidth(BorderWidth);
    setFixedSize(drawingArea + QSize(2 * BorderWidth, 2 * BorderWidth));
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
    image_.fill(background_);
}

void Surface::setBackground(const QColor &color)
{
    background_ = color.rgb();
    markDirty(image_.rect());
}

int Surface::addSquare(const QRect &rect, const QColor &fill, bool bordered,
                       const QColor &borderColor, bool visible)
{
    return add({rect, fill.rgb(), borderColor.rgb(),
                quint8((bordered ? Bordered : 0) | (visible ? Visible : 0))});
}

int Surface::addLine(const QLine &line, const QColor &color, bool visible)
{
    lines_.push_back(line);
    const QRect bounds = QRect(line.p1(), line.p2()).normalized();
    return add({bounds, color.rgb(), quint32(lines_.size() - 1), quint8(IsLine | (visible ? Visible : 0))});
}

int Surface::addCopy(int model, const QPoint &topLeft)
{
    Shape shape = shapes_[model];
    Q_ASSERT(!(shape.flags & IsLine));
    shape.flags &= quint8(~Dirty);
    shape.bounds.moveTopLeft(topLeft);
    return add(shape);
}

int Surface::add(const Shape &shape)
{
    const int id = int(shapes_.size());
    shapes_.push_back(shape);
    indexStale_ = true;
    if (shape.flags & Visible)
        markDirty(id);
    return id;
}

QLine Surface::line(int id) const
{
    const Shape &shape = shapes_[id];
    return shape.flags & IsLine ? lines_[shape.extra] : QLine();
}

// Counts the shapes of each tile, then places their ids: two passes over the
// shapes, and one allocation, however many shapes there are.
void Surface::buildIndex()
{
    const int tiles = bucketColumns_ * bucketRows_;
    bucketStart_.assign(std::size_t(tiles) + 1, 0);
    const QRect area = image_.rect();
    auto forEachTile = [&](const Shape &shape, auto &&visit) {
        const QRect r = shape.bounds & area;
        if (r.isEmpty())
            return;
        for (int by = r.top() / BucketSize; by <= r.bottom() / BucketSize; ++by)
            for (int bx = r.left() / BucketSize; bx <= r.right() / BucketSize; ++bx)
                visit(by * bucketColumns_ + bx);
    };
    for (const Shape &shape : shapes_)
        forEachTile(shape, [&](int tile) { ++bucketStart_[tile + 1]; });
    for (int t = 0; t < tiles; ++t)
        bucketStart_[t + 1] += bucketStart_[t];
    bucketIds_.resize(std::size_t(bucketStart_[tiles]));
    std::vector<int> next(bucketStart_.begin(), bucketStart_.end() - 1);
    for (int id = 0; id < int(shapes_.size()); ++id)
        forEachTile(shapes_[id], [&](int tile) { bucketIds_[next[tile]++] = id; });
    indexStale_ = false;
}

void Surface::setShapeVisible(int id, bool visible)
{
    Shape &shape = shapes_[id];
    if (bool(shape.flags & Visible) == visible)
        return;
    shape.flags ^= Visible;
    markDirty(id);
}

void Surface::setShapesVisible(int firstId, std::uint64_t which, std::uint64_t visible)
{
    for (; which != 0; which &= which - 1) {
        const int bit = __builtin_ctzll(which);
        setShapeVisible(firstId + bit, visible >> bit & 1);
    }
}

void Surface::setShapeColor(int id, const QColor &color)
{
    const QRgb rgb = color.rgb();
    if (shapes_[id].color == rgb)
        return;
    shapes_[id].color = rgb;
    if (shapes_[id].flags & Visible)
        markDirty(id);
}

void Surface::setLine(int id, const QLine &line)
{
    Shape &shape = shapes_[id];
    if (!(shape.flags & IsLine) || lines_[shape.extra] == line)
        return;
    if (shape.flags & Visible)
        markDirty(shape.bounds);
    lines_[shape.extra] = line;
    shape.bounds = QRect(line.p1(), line.p2()).normalized();
    indexStale_ = true;
    if (shape.flags & Visible)
        markDirty(id);
}

void Surface::markDirty(int id)
{
    if (!(shapes_[id].flags & Dirty)) {
        shapes_[id].flags |= Dirty;
        dirtyShapes_.push_back(id);
    }
    scheduleFlush();
}

void Surface::markDirty(const QRect &rect)
{
    dirtyRects_.push_back(rect);
    scheduleFlush();
}

// A hidden surface keeps its changes until it is shown or its picture is
// asked for: a window made at start-up and shown later (or never) does not
// paint its image at start-up.
void Surface::scheduleFlush()
{
    if (flushPending_)
        return;
    flushPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] {
            if (isVisible())
                flush();
        },
        Qt::QueuedConnection);
}

// Brings the image up to date with every change since the last turn of the
// event loop and asks for one repaint of the pixels that changed.
void Surface::flush()
{
    if (!flushPending_)
        return;
    flushPending_ = false;
    for (int id : dirtyShapes_) {
        shapes_[id].flags &= quint8(~Dirty);
        dirtyRects_.push_back(shapes_[id].bounds);
    }
    dirtyShapes_.clear();
    const QRect area = image_.rect();
    // A change of background paints everything: the other rectangles are in it.
    if (std::any_of(dirtyRects_.begin(), dirtyRects_.end(), [&](const QRect &r) { return r.contains(area); })) {
        dirtyRects_.assign(1, area);
    }
    QRect changed;
    for (const QRect &rect : dirtyRects_) {
        const QRect r = rect & area;
        if (r.isEmpty())
            continue;
        repaintRect(r);
        changed |= r;
    }
    dirtyRects_.clear();
    if (changed.isEmpty())
        return;
    QRect repaint = changed.translated(BorderWidth, BorderWidth);
    // On a scaled screen Qt rounds the rectangle to screen pixels its own way
    // and may leave out a screen pixel whose centre is inside it (paintScaled);
    // one pixel more on each side holds all of them.
    if (devicePixelRatioF() != 1)
        repaint = repaint.adjusted(-1, -1, 1, 1) & contentsRect();
    update(repaint);
}

// Paints one rectangle of the image again: the background, then every visible
// shape that reaches into it, in creation order.
void Surface::repaintRect(const QRect &rect)
{
    QRgb *const bits = reinterpret_cast<QRgb *>(image_.bits());
    const int stride = int(image_.bytesPerLine() / sizeof(QRgb));
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        std::fill_n(bits + y * stride + rect.left(), rect.width(), background_);

    if (indexStale_)
        buildIndex();
    thread_local std::vector<int> ids;
    ids.clear();
    for (int by = rect.top() / BucketSize; by <= rect.bottom() / BucketSize; ++by)
        for (int bx = rect.left() / BucketSize; bx <= rect.right() / BucketSize; ++bx) {
            const int tile = by * bucketColumns_ + bx;
            for (int i = bucketStart_[tile]; i < bucketStart_[tile + 1]; ++i) {
                const int id = bucketIds_[i];
                if ((shapes_[id].flags & Visible) && shapes_[id].bounds.intersects(rect))
                    ids.push_back(id);
            }
        }
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    for (int id : ids)
        drawShape(shapes_[id], rect);
}

void Surface::drawShape(const Shape &shape, const QRect &clip)
{
    if (shape.flags & IsLine) {
        QPainter painter(&image_);
        painter.setClipRect(clip);
        painter.setPen(QPen(QColor::fromRgb(shape.color), 1));
        painter.drawLine(lines_[shape.extra]);
        return;
    }
    QRgb *const bits = reinterpret_cast<QRgb *>(image_.bits());
    const int stride = int(image_.bytesPerLine() / sizeof(QRgb));
    const QRect r = shape.bounds & clip;
    const QRect inner = shape.flags & Bordered ? shape.bounds.adjusted(1, 1, -1, -1) : shape.bounds;
    const QRgb borderColor = shape.extra;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        QRgb *row = bits + y * stride;
        const bool borderRow = y < inner.top() || y > inner.bottom();
        for (int x = r.left(); x <= r.right(); ++x)
            row[x] = (borderRow || x < inner.left() || x > inner.right()) ? borderColor
                                                                           : shape.color;
    }
}

QImage Surface::picture()
{
    flush();
    return image_.copy();
}

void Surface::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    const QRect target = event->rect() & contentsRect();
    const qreal ratio = devicePixelRatioF();
    if (ratio == 1)
        painter.drawImage(target, image_, target.translated(-contentsRect().topLeft()));
    else
        paintScaled(painter, target, ratio);
    if (cursorShown_)
        cursor_->paint(painter, contentsRect().topLeft());
}

// On a scaled screen every screen pixel shows the image pixel under its
// centre, and a press on it counts at that centre too (toDrawingArea), so the
// cell a press toggles is the cell drawn where it lands. Qt's own scaled
// drawing rounds its own way: at 1.25 or 1.75 it drew the first screen pixel
// of a cell in the colour of the cell before. The surface is taken to sit on
// whole screen pixels of its window, as both surfaces do at its top-left corner.
void Surface::paintScaled(QPainter &painter, const QRect &target, qreal ratio)
{
    // The screen pixels whose centres lie in the target, the last one excluded.
    const auto firstOnScreen = [ratio](int logical) { return int(std::ceil(logical * ratio - 0.5)); };
    const auto underCentre = [ratio](int screenPixel) { return int(std::floor((screenPixel + 0.5) / ratio)); };
    const QRect pixels(QPoint(firstOnScreen(target.left()), firstOnScreen(target.top())),
                       QPoint(firstOnScreen(target.right() + 1) - 1, firstOnScreen(target.bottom() + 1) - 1));
    if (pixels.isEmpty())
        return;
    const QPoint contents = contentsRect().topLeft();
    thread_local std::vector<int> columns;
    columns.resize(std::size_t(pixels.width()));
    for (int i = 0; i < pixels.width(); ++i)
        columns[std::size_t(i)] = underCentre(pixels.left() + i) - contents.x();
    QImage screen(pixels.size(), QImage::Format_RGB32);
    for (int j = 0; j < pixels.height(); ++j) {
        const auto *source =
            reinterpret_cast<const QRgb *>(image_.constScanLine(underCentre(pixels.top() + j) - contents.y()));
        auto *row = reinterpret_cast<QRgb *>(screen.scanLine(j));
        for (int i = 0; i < pixels.width(); ++i)
            row[i] = source[columns[std::size_t(i)]];
    }
    // In screen pixels, so that Qt copies the picture without scaling it.
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.drawImage(pixels.topLeft(), screen);
    painter.restore();
}

// Watches the top-level window's own mouse events for their exact positions.
bool Surface::event(QEvent *event)
{
    if (event->type() == QEvent::Show)
        flush();
    if (event->type() == QEvent::Show && !event->spontaneous() && cursor_) {
        const QRect old = cursor_->outline();
        cursor_->reset();
        updateCursor(old);
    }
    if (event->type() == QEvent::Show || event->type() == QEvent::WinIdChange) {
        QWindow *handle = window()->windowHandle();
        if (handle && handle != watchedWindow_) {
            if (watchedWindow_)
                watchedWindow_->removeEventFilter(this);
            watchedWindow_ = handle;
            handle->installEventFilter(this);
        }
    }
    return QFrame::event(event);
}

bool Surface::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == watchedWindow_) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            exactWindowPosition_ = static_cast<QMouseEvent *>(event)->position();
            exactPositionPending_ = true;
            break;
        default:
            break;
        }
    }
    return QFrame::eventFilter(watched, event);
}

QPointF Surface::toDrawingArea(const QPointF &widgetPosition) const
{
    QPointF position = widgetPosition;
    if (exactPositionPending_) {
        exactPositionPending_ = false;
        const QPointF exact = exactWindowPosition_ - QPointF(mapTo(window(), QPoint(0, 0)));
        // The exact position belongs to this event only if it rounds to it.
        if (qAbs(exact.x() - widgetPosition.x()) <= 1 && qAbs(exact.y() - widgetPosition.y()) <= 1) {
            position = exact;
            const qreal ratio = devicePixelRatioF();
            if (ratio != 1) {
                // The centre of the screen pixel pressed, reckoned as paintScaled reckons it.
                const auto centre = [ratio](qreal logical) { return (std::round(logical * ratio) + 0.5) / ratio; };
                position = QPointF(centre(exact.x()), centre(exact.y()));
            }
        }
    }
    return position - QPointF(contentsRect().topLeft());
}

bool Surface::onDrawingArea(const QPointF &p) const
{
    return p.x() >= 0 && p.y() >= 0 && p.x() < image_.width() && p.y() < image_.height();
}

// Positions in the border are not on the drawing area and are not reported.
void Surface::mousePressEvent(QMouseEvent *event)
{
    showCursor(false);
    const QPointF p = toDrawingArea(event->position());
    if (onDrawingArea(p))
        emit pressed(event->button(), p);
}

void Surface::mouseReleaseEvent(QMouseEvent *event)
{
    emit released(event->button(), toDrawingArea(event->position()));
}

void Surface::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF p = toDrawingArea(event->position());
    if (onDrawingArea(p))
        emit moved(p);
}

void Surface::enableKeyboardCursor(const KeyboardCursor::Grid &grid, QPoint start, std::vector<KeyPress> presses)
{
    cursor_.emplace(grid, start);
    cursorPresses_ = std::move(presses);
    // Tab only: a click must not give the focus, or a mouse user would see the cursor.
    setFocusPolicy(Qt::TabFocus);
    keyboardInUse();
}

// The arrows move the cursor, the press keys press its cell; every other key
// goes on to the window (Ctrl with an arrow, Return where it is the window's OK).
void Surface::keyPressEvent(QKeyEvent *event)
{
    if (!cursor_) {
        QFrame::keyPressEvent(event);
        return;
    }
    const QRect old = cursor_->outline();
    if (cursor_->move(event->key(), event->modifiers())) {
        showCursor(true);
        updateCursor(old);
        emit moved(cursor_->centre());
        announceCursorCell(this, QAccessible::NameChanged);
        return;
    }
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    for (const KeyPress &press : cursorPresses_) {
        if (press.key != event->key() || !plain)
            continue;
        // Holding the key down presses once, as holding a mouse button does.
        if (!event->isAutoRepeat()) {
            showCursor(true);
            emit moved(cursor_->centre());
            emit pressed(press.button, cursor_->centre());
            // A press that opened another window has taken the focus with it.
            if (hasFocus())
                announceCursorCell(this, QAccessible::NameChanged);
        }
        return;
    }
    QFrame::keyPressEvent(event);
}

void Surface::focusInEvent(QFocusEvent *event)
{
    QFrame::focusInEvent(event);
    if (!cursor_)
        return;
    if (keyboardInUse()) {
        showCursor(true);
        emit moved(cursor_->centre());
    }
    // After the surface's own focus event, which Qt sends once this returns.
    QMetaObject::invokeMethod(
        this, [this] {
            if (hasFocus())
                announceCursorCell(this, QAccessible::Focus);
        },
        Qt::QueuedConnection);
}

void Surface::focusOutEvent(QFocusEvent *event)
{
    QFrame::focusOutEvent(event);
    showCursor(false);
}

void Surface::showCursor(bool shown)
{
    shown = shown && cursor_ && hasFocus();
    if (shown == cursorShown_)
        return;
    cursorShown_ = shown;
    update(cursor_->outline().translated(contentsRect().topLeft()));
}

// Repaints where the cursor was and where it is now.
void Surface::updateCursor(const QRect &oldOutline)
{
    if (!cursorShown_)
        return;
    const QPoint origin = contentsRect().topLeft();
    update(oldOutline.translated(origin));
    update(cursor_->outline().translated(origin));
}
