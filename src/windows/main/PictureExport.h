#pragma once

#include "UniversePicture.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QObject>
#include <QPointer>

class QWidget;

// Pictures of the universe out of the window: a PNG on the clipboard
// (Ctrl+Shift+C), and a PNG or an animated GIF of the current generation and
// the next N saved through a file dialog (Ctrl+E). Each is made from a copy
// of the cells taken when the key is pressed.
class PictureExport : public QObject {
    Q_OBJECT

public:
    enum { DefaultFrames = 100, MaxFrames = 10000, FrameDelayMs = 50 };

    explicit PictureExport(QWidget *window);

    void copyPicture(const universe::Bits &cells, universe::Mode mode, const picture::Colours &colours);
    void exportPicture(const universe::Bits &cells, universe::Mode mode, const picture::Colours &colours);

    // The dialogs while they are shown; null otherwise.
    QFileDialog *fileDialog() const { return fileDialog_.data(); }
    QInputDialog *framesDialog() const { return framesDialog_.data(); }

private:
    void fileChosen(const QString &path);
    void write(const QString &path, int generations);

    QWidget *window_;
    universe::Bits cells_{};
    universe::Mode mode_ = universe::Mode::Cyclic;
    picture::Colours colours_;
    QPointer<QFileDialog> fileDialog_;
    QPointer<QInputDialog> framesDialog_;
};
