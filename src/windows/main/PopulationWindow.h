#pragma once

#include "CommandHelp.h"
#include "PopulationHistory.h"
#include "ToolWindow.h"

#include <QFileDialog>
#include <QImage>
#include <QPointer>
#include <functional>

class QLabel;
class QTimer;
class PopulationPlot;

// "Population" (G): the live cells of every generation since the universe was
// last changed other than by Step or a run, plotted against the generation.
// It follows a run at the screen's pace, reading the history the run writes;
// Ctrl+C copies the data as CSV with the plot as an image, Ctrl+S saves the
// CSV. The main window stays usable while it is shown.
class PopulationWindow : public ToolWindow {
    Q_OBJECT

public:
    // `liveNow` counts the universe's cells, for a history that starts afresh.
    PopulationWindow(QWidget *mainWindow, const universe::PopulationHistory &history, std::function<int()> liveNow);
    ~PopulationWindow() override;

    // "generation,cells" and a line a generation.
    QString csv() const;
    QImage plotImage() const;
    void copyData();
    void saveData();
    // Its commands, made from populationWindowKeys(): Ctrl+C, Ctrl+S, and G
    // or Esc to close it.
    void connectCommands(const WindowCommands &commands);

    QWidget *plot() const;
    // The value under the pointer, as the window shows it.
    QString valueShown() const;
    QFileDialog *saveDialog() const { return saveDialog_.data(); }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    const std::vector<int> &counts() const;
    void follow();

    const universe::PopulationHistory &history_;
    std::function<int()> liveNow_;
    mutable std::vector<int> fresh_;  // generation 0 alone, after a change
    PopulationPlot *plot_;
    QLabel *value_;
    QTimer *follow_;
    std::size_t shownCount_ = 0;
    bool shownStale_ = false;
    QPointer<QFileDialog> saveDialog_;
};

// The tables the Population window's commands and its list of keys are made from.
WindowKeys populationWindowKeys();
