#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

#include "PatternFormat.h"

class ReadProgress;
class UniverseLink;

// Reading and writing the universe as a pattern file. Each returns an empty
// string on success and otherwise the message to show the user; a refused
// file leaves the universe exactly as it was.
// A long read reports to `progress`, which can cancel it: then *cancelled is
// set, nothing is said and the universe stays as it was.
QString ReadPattern(UniverseLink &universe, const QString &path, ReadProgress *progress = nullptr,
                    bool *cancelled = nullptr);
QString WritePattern(const UniverseLink &universe, const QString &path);

// A pattern in any of the formats the reader knows, as pasted from the clipboard.
QString ReadPatternText(UniverseLink &universe, const QByteArray &text);
// The same reading and refusals, the cells read given back for a paste at a
// chosen place instead of replacing the universe.
QString ReadPatternTextCells(const UniverseLink &universe, const QByteArray &text, std::vector<pattern::Cell> &cells);
// The live cells of the processed square as RLE, the format other programs read.
QByteArray CopyPatternAsRle(const UniverseLink &universe);
